/*
 * Turns output checks and save outcomes into exit codes: checkOutput refuses an empty OUT or one
 * naming FILE, and a failed save prints its caption and text on stderr and yields 1.
 */
#include "cli/output_file.h"

#include <cstdio>

#include "core/util/file_checks.h"

namespace ryx::cli {

int messageError(const char* command, const TSaveMessage& message) {
  std::fprintf(stderr, "ryx %s: %s %s\n", command, message.caption.c_str(), message.text.c_str());
  return 1;
}

const char* checkOutput(const std::string& in, const std::string& out) {
  if (out.empty()) return "OUT must name a file";
  if (isSameFile(in, out)) return "OUT must not be FILE";
  return nullptr;
}

int saveExitCode(const char* command, const TSaveOutcome& outcome) {
  return outcome.ok ? 0 : messageError(command, outcome.message);
}

}  // namespace ryx::cli

#include "cli/output_file.h"

#include <cstdio>
#include <filesystem>

#include "core/saving/file_save.h"

namespace ryx::cli {

int messageError(const char* command, const TSaveMessage& message) {
  std::fprintf(stderr, "ryx %s: %s %s\n", command, message.caption.c_str(), message.text.c_str());
  return 1;
}

const char* checkOutput(const std::string& in, const std::string& out) {
  std::error_code ec;
  if (in == out || std::filesystem::equivalent(in, out, ec)) return "OUT must not be FILE";
  return nullptr;
}

int writeOutput(const char* command, const TLoadedImage& in, const std::string& out, const TSavePlan& plan,
                bool enlarged) {
  TBlockLock lock(in.file.block.get());
  TSaveResult r = writePlan(out, plan, lock.bytes(), in.file.size, false);
  if (r.ok()) return 0;
  return messageError(command, enlarged ? saveEnlargedMessage(r, out) : saveFileMessage(r, out));
}

}  // namespace ryx::cli

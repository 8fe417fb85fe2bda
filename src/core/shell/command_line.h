// Start-up command line: one file name and an optional "-noscan" switch,
// parsed from the process's raw command line (with the split arguments for
// one case), exactly as the program always has.
#pragma once
#include <cstdint>
#include <string>

namespace ryx {

struct TCommandLine {
  std::string fileName;  // at most kMaxFileName characters; "" when none
  bool noScan = false;
};

constexpr size_t kMaxFileName = 259;

TCommandLine parseCommandLine(const char* raw, int argc, const char* const* argv);

}  // namespace ryx

/*
 * Splits the raw command line into an optional "-noscan" switch and a file name cut to
 * kMaxFileName characters.
 */
#include "core/shell/command_line.h"

#include <cstring>

namespace ryx {
namespace {

// p points at the '-', and only the six letters after it are compared, so "-noscanx" counts too; p
// += 7 then skips "-noscan".
bool isSwitch(const char* p) { return std::strncmp(p + 1, "noscan", 6) == 0; }

std::string cut(const char* s) {
  size_t n = std::strlen(s);
  return std::string(s, n > kMaxFileName ? kMaxFileName : n);
}

}  // namespace

TCommandLine parseCommandLine(const char* raw, int argc, const char* const* argv) {
  TCommandLine out;
  const char* p = raw ? raw : "";

  // Skip the program name.
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p == '"') {
      ++p;
      // Also skips the separator after the closing quote.
      if (*p) ++p;
    }
  } else {
    while (*p && *p != ' ') ++p;
    if (*p == ' ') ++p;
    // Unquoted program name: the file is the last split argument.
    if (*p && argc > 1) {
      if (*p == '-') {
        if (isSwitch(p)) {
          out.noScan = true;
          p += 7;
        } else {
          p += 1;
        }
      }
      // The name comes from the last split argument, not from the raw text after the switch.
      if (*p && argv && argv[argc - 1]) out.fileName = cut(argv[argc - 1]);
      return out;
    }
  }

  if (*p == '-') {
    if (isSwitch(p)) {
      out.noScan = true;
      p += 7;
      // Skips the separator after the switch.
      if (*p) ++p;
    } else {
      p += 1;
    }
  }
  if (*p) {
    if (*p == '"') ++p;
    std::string name = cut(p);
    // Quotes around the name are dropped: "a b.exe" in quotes gives a b.exe.
    if (!name.empty() && name.back() == '"') name.pop_back();
    out.fileName = name;
  }
  return out;
}

}  // namespace ryx

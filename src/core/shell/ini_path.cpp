/*
 * Builds the settings-file path from the program's own path by replacing the name after the last
 * backslash.
 */
#include "core/shell/ini_path.h"

#include <cstring>

namespace ryx {

std::string formIniPath(const std::string& modulePath) {
  if (modulePath.empty() || modulePath.size() >= 258) return "";
  size_t slash = modulePath.find_last_of('\\');
  // Without a backslash the result is the bare file name.
  std::string dir = slash == std::string::npos ? "" : modulePath.substr(0, slash + 1);
  std::string path = dir + kIniName;
  if (path.size() + 1 > kMaxPath) return "";
  return path;
}

}  // namespace ryx

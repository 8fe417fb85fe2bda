/*
 * Answers questions about a path through stat, which follows links: what kind of thing it names,
 * whether a regular file opens for reading, and whether two paths match by string or are
 * equivalent; any error reads as Missing or false.
 */
#include "core/util/file_checks.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

namespace ryx {

TFileKind fileKind(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return TFileKind::Missing;
  return S_ISREG(info.st_mode) ? TFileKind::Regular : TFileKind::Other;
}

bool canReadFile(const std::string& path) {
  if (fileKind(path) != TFileKind::Regular) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

bool isSameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return a == b || std::filesystem::equivalent(a, b, ec);
}

}  // namespace ryx

#include "core/util/file_read.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

#include "core/util/file_checks.h"

namespace ryx {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path) {
  // Checked before the open, which would wait for a pipe's writer, and again
  // on the opened file, which is the one read.
  if (fileKind(path) != TFileKind::Regular) return std::nullopt;
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  struct stat info;
  if (!f || fstat(fileno(f.get()), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(size_t(info.st_size));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
  return bytes;
}

}  // namespace ryx

#include "core/document/file_loader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "core/util/memory_text.h"

namespace ryx {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

bool fileSize(std::FILE* f, uint64_t& size) {
#ifdef _WIN32
  if (_fseeki64(f, 0, SEEK_END) != 0) return false;
  long long end = _ftelli64(f);
#else
  if (fseeko(f, 0, SEEK_END) != 0) return false;
  long long end = ftello(f);
#endif
  if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) return false;
  size = uint64_t(end);
  return true;
}

// Only regular files load: a directory would read as garbage and a pipe or
// device would block the open or the read. errno tells which.
bool isRegularFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return true;  // the open reports it
  if (S_ISREG(info.st_mode)) return true;
  errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  return false;
}

}  // namespace

TLoadedFile readFileIntoBlock(const std::string& path) {
  TLoadedFile out;
  std::unique_ptr<std::FILE, FileCloser> f(isRegularFile(path) ? std::fopen(path.c_str(), "rb") : nullptr);
  if (!f) {
    out.error = LoadError::Open;
    return out;
  }
  uint64_t size = 0;
  if (!fileSize(f.get(), size)) {
    out.error = LoadError::Size;
    return out;
  }
  std::unique_ptr<TFileBlock> block = TFileBlock::allocate(size);
  if (!block) {
    out.error = LoadError::Allocate;
    return out;
  }
  TBlockLock lock(block.get());
  if (!lock.bytes()) {
    out.error = LoadError::Lock;
    return out;
  }
  // One read straight into the block, without the stream's buffer between.
  std::setvbuf(f.get(), nullptr, _IONBF, 0);
  // A file longer than its stated size (as those of /proc) is no file image.
  if ((size > 0 && std::fread(lock.bytes(), 1, size_t(size), f.get()) != size) || std::fgetc(f.get()) != EOF) {
    out.error = LoadError::Read;
    return out;
  }
  out.size = uint32_t(size);
  out.block = std::move(block);
  return out;
}

TMessage loadErrorText(LoadError error, const std::string& path) {
  const MsgIcon icon = MsgIcon::Exclamation;
  switch (error) {
    case LoadError::None: break;
    case LoadError::Open: return {path, "文件错误: 不能打开文件:", icon};
    case LoadError::Size: return {"不能得到文件大小!", "文件错误", icon};
    case LoadError::Allocate: return {kOutOfMemoryText, "内存错误", icon};
    case LoadError::Lock: return {"不能锁定内存!", "内存错误", icon};
    case LoadError::Read: return {"不能载入文件进入内存!", "文件错误", icon};
  }
  return {};
}

}  // namespace ryx

#include "core/image/file_loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "core/util/memory_text.h"

namespace ryx {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool seekTo(std::FILE* f, uint64_t offset, int origin = SEEK_SET) {
#ifdef _WIN32
  return _fseeki64(f, static_cast<long long>(offset), origin) == 0;
#else
  return fseeko(f, static_cast<off_t>(offset), origin) == 0;
#endif
}

bool fileSize(std::FILE* f, uint64_t& size) {
  if (!seekTo(f, 0, SEEK_END)) return false;
#ifdef _WIN32
  long long end = _ftelli64(f);
#else
  long long end = ftello(f);
#endif
  if (end < 0 || !seekTo(f, 0)) return false;
  size = uint64_t(end);
  return true;
}

// The same file as `first`, opened once more: on POSIX the path may have been
// replaced since; on Windows the first handle keeps it from being replaced.
bool sameFile(std::FILE* first, std::FILE* again) {
#ifdef _WIN32
  (void)first, (void)again;
  return true;
#else
  struct stat a, b;
  return fstat(fileno(first), &a) == 0 && fstat(fileno(again), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
#endif
}

bool readAt(std::FILE* f, uint8_t* into, uint64_t offset, uint64_t length) {
  // Straight into the block, without the stream's buffer between.
  std::setvbuf(f, nullptr, _IONBF, 0);
  return seekTo(f, offset) && std::fread(into, 1, size_t(length), f) == length;
}

// A large file is read in parts, one thread each. The pages of a new block
// cost the system a clearing before the file's bytes are copied in, as much
// again as the copy; a second core halves the wait. A part whose thread
// cannot start is read here after the others.
constexpr uint64_t kMinPartSize = uint64_t(8) << 20;
constexpr uint64_t kPartAlignment = uint64_t(2) << 20;  // a huge page
constexpr unsigned kMaxParts = 4;

bool readInParts(std::FILE* f, const std::string& path, uint8_t* into, uint64_t size) {
  const unsigned parts = unsigned(std::min<uint64_t>({kMaxParts, std::max(1u, std::thread::hardware_concurrency()),
                                                      std::max<uint64_t>(1, size / kMinPartSize)}));
  // Starts on huge-page boundaries, the nearest to equal shares.
  auto partStart = [&](unsigned i) {
    return i == parts ? size : (size / parts * i + kPartAlignment / 2) & ~(kPartAlignment - 1);
  };
  auto readPart = [&](unsigned i) {
    File again(std::fopen(path.c_str(), "rb"));
    const uint64_t start = partStart(i);
    return again && sameFile(f, again.get()) && readAt(again.get(), into + start, start, partStart(i + 1) - start);
  };
  std::vector<char> done(parts, 0);
  // Room first: nothing may throw once a thread runs but its own start.
  std::vector<std::thread> threads;
  std::vector<unsigned> leftOver;
  threads.reserve(parts);
  leftOver.reserve(parts);
  for (unsigned i = 1; i < parts; ++i) {
    try {
      threads.emplace_back([&, i] { done[i] = readPart(i); });
    } catch (const std::system_error&) {
      leftOver.push_back(i);
    }
  }
  done[0] = readAt(f, into, 0, partStart(1));
  for (std::thread& t : threads) t.join();
  for (unsigned i : leftOver) done[i] = readPart(i);
  return std::all_of(done.begin(), done.end(), [](char ok) { return ok != 0; });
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
  File f(isRegularFile(path) ? std::fopen(path.c_str(), "rb") : nullptr);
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
  // A file longer than its stated size (as those of /proc) is no file image.
  if (!readInParts(f.get(), path, lock.bytes(), size) || !seekTo(f.get(), size) || std::fgetc(f.get()) != EOF) {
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

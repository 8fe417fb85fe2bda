#include "core/saving/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace ryx {
namespace {

// Names taken by chance (or by someone else) are passed over this often.
constexpr int kAttempts = 16;

#ifdef _WIN32
constexpr const char* kSeparators = "\\/:";

// _O_EXCL makes the runtime create with CREATE_NEW: whatever already has the
// name, a link included, is left alone.
int createNew(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
long writeSome(int fd, const uint8_t* data, size_t length) {
  return _write(fd, data, unsigned(std::min<size_t>(length, size_t(1) << 30)));
}
bool syncToDisk(int fd) { return _commit(fd) == 0; }
int closeFile(int fd) { return _close(fd); }
// Windows keeps no access rights in the mode bits worth copying.
void copyAccessRights(int, const std::string&) {}
#else
constexpr const char* kSeparators = "/";

int createNew(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
long writeSome(int fd, const uint8_t* data, size_t length) { return long(::write(fd, data, length)); }
bool syncToDisk(int fd) { return fsync(fd) == 0; }
int closeFile(int fd) { return close(fd); }
// The new file keeps the old one's access rights (an executable stays one).
void copyAccessRights(int fd, const std::string& from) {
  struct stat info;
  if (stat(from.c_str(), &info) == 0) fchmod(fd, info.st_mode & 07777);
}
#endif

// ".ryx-" and 16 random hex digits, in the target's folder.
std::string randomNameBeside(const std::string& target, std::random_device& random) {
  const size_t separator = target.find_last_of(kSeparators);
  const std::string folder = separator == std::string::npos ? "" : target.substr(0, separator + 1);
  char name[32];
  std::snprintf(name, sizeof name, ".ryx-%08x%08x.tmp", unsigned(random()), unsigned(random()));
  return folder + name;
}

}  // namespace

TNewFile::TNewFile(const std::string& target) : target_(target) {
  std::random_device random;
  for (int i = 0; i < kAttempts && handle_ < 0; ++i) {
    path_ = randomNameBeside(target, random);
    handle_ = createNew(path_);
    if (handle_ < 0 && errno != EEXIST) break;
  }
  onDisk_ = handle_ >= 0;
}

TNewFile::~TNewFile() {
  if (handle_ >= 0) closeFile(handle_);
  if (onDisk_) std::remove(path_.c_str());
}

bool TNewFile::write(const uint8_t* data, size_t length) {
  while (length > 0) {
    const long n = writeSome(handle_, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

bool TNewFile::finish(const std::string& rightsFrom) {
  copyAccessRights(handle_, rightsFrom);
  const bool synced = syncToDisk(handle_);
  const bool closed = closeFile(handle_) == 0;
  handle_ = -1;
  return synced && closed;
}

bool TNewFile::replaceTarget() {
  if (renameOver(path_, target_)) onDisk_ = false;
  return !onDisk_;
}

bool renameOver(const std::string& from, const std::string& to) {
#ifdef _WIN32
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace ryx

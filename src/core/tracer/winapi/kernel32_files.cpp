// kernel32's files: the emulated file system holds one file, the traced
// program under its fixed path, to be read; every other path is missing,
// and nothing is ever written. Reading the console waits for the user.
#include "core/tracer/winapi/api_table.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

namespace ryx::winapi {
namespace {

constexpr uint32_t kInvalidHandle = 0xFFFFFFFF, kInvalidSize = 0xFFFFFFFF;
constexpr uint32_t kErrorFileNotFound = 2, kErrorAccessDenied = 5, kErrorInvalidHandle = 6;
constexpr uint32_t kGenericWrite = 0x40000000, kFileWriteData = 2;
constexpr uint32_t kAttributeReadOnly = 1, kAttributeArchive = 0x20;
constexpr uint32_t kFromStart = 0, kFromCurrent = 1, kFromEnd = 2;

bool isProgram(TApiCall& c, uint32_t at, bool wide) {
  std::string path;
  if (!at || !(wide ? c.wideText(at, path, 260) : c.text(at, path, 260))) return false;
  const std::string program = kGuestProgramPath;
  return path.size() == program.size() &&
         std::equal(path.begin(), path.end(), program.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

void open(TApiCall& c, bool wide) {
  if (!isProgram(c, c.arg(0), wide)) {
    c.lastError(kErrorFileNotFound);
    return c.returns(kInvalidHandle);
  }
  if (c.arg(1) & (kGenericWrite | kFileWriteData)) {
    c.lastError(kErrorAccessDenied);
    return c.returns(kInvalidHandle);
  }
  const uint32_t handle = c.process.lastHandle += 4;
  c.process.openFiles[handle] = 0;
  c.returns(handle);
}

void attributes(TApiCall& c, bool wide) {
  if (isProgram(c, c.arg(0), wide)) return c.returns(kAttributeReadOnly | kAttributeArchive);
  c.lastError(kErrorFileNotFound);
  c.returns(kInvalidHandle);
}

void read(TApiCall& c) {
  const uint32_t handle = c.arg(0), buffer = c.arg(1), count = c.arg(2), done = c.arg(3);
  if (handle == kConsoleInput) {
    if (done) c.put32(done, 0);
    return c.waits(1);
  }
  auto file = c.process.openFiles.find(handle);
  if (file == c.process.openFiles.end() || !c.fileBytes()) {
    c.lastError(kErrorInvalidHandle);
    return c.returns(0);
  }
  const uint32_t size = c.target().fileSize(), at = std::min(file->second, size);
  const uint32_t n = std::min(count, size - at);
  if (n && !c.write(buffer, c.fileBytes() + at, n)) return c.returns(0);
  file->second = at + n;
  if (done) c.put32(done, n);
  c.returns(1);
}

void seek(TApiCall& c) {
  auto file = c.process.openFiles.find(c.arg(0));
  if (file == c.process.openFiles.end()) {
    c.lastError(kErrorInvalidHandle);
    return c.returns(kInvalidSize);
  }
  const int64_t distance = int32_t(c.arg(1));
  const int64_t base = c.arg(3) == kFromStart ? 0 : c.arg(3) == kFromCurrent ? file->second : c.target().fileSize();
  const int64_t at = base + distance;
  if (c.arg(3) > kFromEnd || at < 0 || at > 0xFFFFFFFE) return c.returns(kInvalidSize);
  if (c.arg(2)) c.put32(c.arg(2), 0);
  file->second = uint32_t(at);
  c.returns(file->second);
}

void size(TApiCall& c) {
  if (!c.process.openFiles.count(c.arg(0))) {
    c.lastError(kErrorInvalidHandle);
    return c.returns(kInvalidSize);
  }
  if (c.arg(1)) c.put32(c.arg(1), 0);
  c.returns(c.target().fileSize());
}

const TApiFunction kFunctions[] = {
    {"CreateFileA", [](TApiCall& c) { open(c, false); }, "sddpddp"},
    {"CreateFileW", [](TApiCall& c) { open(c, true); }, "wddpddp"},
    {"GetFileAttributesA", [](TApiCall& c) { attributes(c, false); }, "s"},
    {"GetFileAttributesW", [](TApiCall& c) { attributes(c, true); }, "w"},
    {"CreateDirectoryA", [](TApiCall& c) { c.lastError(kErrorAccessDenied); c.returns(0); }, "sp"},
    {"CreateDirectoryW", [](TApiCall& c) { c.lastError(kErrorAccessDenied); c.returns(0); }, "wp"},
    {"ReadFile", read, "ppdpp"},
    {"SetFilePointer", seek, "pdpd"},
    {"GetFileSize", size, "pp"},
    {"CloseHandle", [](TApiCall& c) { c.process.openFiles.erase(c.arg(0)); c.returns(1); }, "p"},
};

}  // namespace

const TApiGroup kKernel32Files = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

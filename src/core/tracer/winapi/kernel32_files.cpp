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

// INVALID_HANDLE_VALUE and INVALID_FILE_SIZE share the all-ones value.
constexpr uint32_t kInvalidHandle = 0xFFFFFFFF, kInvalidSize = 0xFFFFFFFF;
constexpr uint32_t kErrorFileNotFound = 2, kErrorAccessDenied = 5, kErrorInvalidHandle = 6;
// These are access bits in CreateFile's desired-access argument. Either one makes the open fail,
// because nothing may be written.
constexpr uint32_t kGenericWrite = 0x40000000, kFileWriteData = 2;
constexpr uint32_t kAttributeReadOnly = 1, kAttributeArchive = 0x20;
constexpr uint32_t kFromStart = 0, kFromCurrent = 1, kFromEnd = 2;
constexpr uint32_t kErrorNoMoreFiles = 18;
constexpr uint32_t kFindHandle = 0x7F00;  // the one search that can find something

char lower(char ch) { return char(std::tolower(static_cast<unsigned char>(ch))); }

bool sameText(const std::string& a, const std::string& b) {
  // The sizes are compared first, so std::equal never walks past the end of b. Letters compare
  // without regard to case.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// A name against a pattern of * and ?, letters in either case.
bool matches(const char* pattern, const char* name) {
  if (*pattern == 0) return *name == 0;
  // A '*' first tries to match nothing, then swallows one name character and tries again. For
  // example, "p?.e*" against "pa.exe" matches p, then '?' takes a, then '.' and e match, and '*'
  // takes "xe".
  if (*pattern == '*') return matches(pattern + 1, name) || (*name && matches(pattern, name + 1));
  return *name && (*pattern == '?' || lower(*pattern) == lower(*name)) && matches(pattern + 1, name + 1);
}

bool isProgram(TApiCall& c, uint32_t at, bool wide) {
  std::string path;
  // A null or unreadable path is never the program. The comparison with the program's path ignores
  // case.
  if (!at || !(wide ? c.wideText(at, path, 260) : c.text(at, path, 260))) return false;
  return sameText(path, kGuestProgramPath);
}

// FindFirstFile: the pattern finds the program when its folder is the
// program's (a name without one is in the current folder, the same) and
// its name part matches. WIN32_FIND_DATA then holds the program's facts.
void findFirst(TApiCall& c, bool wide, uint32_t dataArg = 1) {
  std::string pattern;
  const uint32_t data = c.arg(dataArg);
  // A null or unreadable pattern fails the same way as a pattern that finds nothing.
  if (!c.arg(0) || !(wide ? c.wideText(c.arg(0), pattern, 260) : c.text(c.arg(0), pattern, 260))) {
    c.lastError(kErrorFileNotFound);
    return c.returns(kInvalidHandle);
  }
  const std::string program = kGuestProgramPath;
  const size_t slash = pattern.find_last_of('\\'), programSlash = program.find_last_of('\\');
  // A pattern with no backslash counts as the current folder, taken to be the program's. Otherwise
  // everything before the last backslash must equal the program's folder, ignoring case.
  const bool inFolder = slash == std::string::npos || sameText(pattern.substr(0, slash), program.substr(0, programSlash));
  const std::string name = program.substr(programSlash + 1);
  if (!inFolder || !matches(pattern.c_str() + (slash == std::string::npos ? 0 : slash + 1), name.c_str())) {
    c.lastError(kErrorFileNotFound);
    return c.returns(kInvalidHandle);
  }
  // These are the sizes of WIN32_FIND_DATAA and WIN32_FIND_DATAW. The whole struct is zeroed
  // first, so every field not set below reads 0, including the high size word.
  const uint32_t size = wide ? 592 : 320;
  std::vector<uint8_t> blank(size);
  if (!c.write(data, blank.data(), size)) {
    c.lastError(kErrorAccessDenied);
    return c.returns(kInvalidHandle);
  }
  // The attributes go at offset 0, the low size word at 32 and the file name at 44.
  c.put32(data, kAttributeReadOnly | kAttributeArchive);
  c.put32(data + 32, c.target().fileSize());
  c.copyText(data + 44, 260, name, wide);
  c.returns(kFindHandle);
}

void open(TApiCall& c, bool wide) {
  if (!isProgram(c, c.arg(0), wide)) {
    c.lastError(kErrorFileNotFound);
    return c.returns(kInvalidHandle);
  }
  // arg 1 is the desired access.
  if (c.arg(1) & (kGenericWrite | kFileWriteData)) {
    c.lastError(kErrorAccessDenied);
    return c.returns(kInvalidHandle);
  }
  // Handles come from the process-wide counter that other handle-making calls share, four apart.
  // Each open gets its own read position, starting at 0.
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
  // The read also fails when the process has no file bytes to read from.
  if (file == c.process.openFiles.end() || !c.fileBytes()) {
    c.lastError(kErrorInvalidHandle);
    return c.returns(0);
  }
  // A seek can leave the stored position past the end, so it is clamped. With size 100, position
  // 120 reads 0 bytes and still succeeds; position 80 with count 50 reads 20 and leaves the
  // position at 100.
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
  // Only the low 32-bit distance is used, sign-extended. The high-part pointer in arg 2 is simply
  // set to 0.
  const int64_t distance = int32_t(c.arg(1));
  const int64_t base = c.arg(3) == kFromStart ? 0 : c.arg(3) == kFromCurrent ? file->second : c.target().fileSize();
  const int64_t at = base + distance;
  // The method is checked only after base is computed. A bad method, or a target below 0 or above
  // 0xFFFFFFFE, fails and leaves the position unchanged; for example, position 10 moved by -20
  // from the current spot gives -10.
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
  // The high size word is always 0.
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
    {"FindFirstFileA", [](TApiCall& c) { findFirst(c, false); }, "sp"},
    {"FindFirstFileW", [](TApiCall& c) { findFirst(c, true); }, "wp"},
    {"FindFirstFileExW", [](TApiCall& c) { findFirst(c, true, 2); }, "wdpdpd"},
    {"FindNextFileA", [](TApiCall& c) { c.lastError(kErrorNoMoreFiles); c.returns(0); }, "pp"},
    {"FindNextFileW", [](TApiCall& c) { c.lastError(kErrorNoMoreFiles); c.returns(0); }, "pp"},
    {"FindClose", [](TApiCall& c) { c.returns(c.arg(0) == kFindHandle ? 1 : 0); }, "p"},
    {"SetFileAttributesW", [](TApiCall& c) { c.lastError(isProgram(c, c.arg(0), true) ? kErrorAccessDenied : kErrorFileNotFound); c.returns(0); }, "wd"},
    {"DeleteFileW", [](TApiCall& c) { c.lastError(isProgram(c, c.arg(0), true) ? kErrorAccessDenied : kErrorFileNotFound); c.returns(0); }, "w"},
    // The program's path is its own short form; other paths do not exist.
    {"GetShortPathNameW", [](TApiCall& c) {
       if (!isProgram(c, c.arg(0), true)) {
         c.lastError(kErrorFileNotFound);
         return c.returns(0);
       }
       const uint32_t length = uint32_t(std::char_traits<char>::length(kGuestProgramPath));
       // arg 2 is the buffer size in units. When it cannot hold the path plus its zero, the needed
       // size including that zero is returned.
       if (c.arg(2) <= length) return c.returns(length + 1);
       c.returns(c.copyText(c.arg(1), c.arg(2), kGuestProgramPath, true));
     }, "wpd"},
    {"GetBinaryTypeW", [](TApiCall& c) {
       constexpr uint32_t k32BitBinary = 0;
       if (isProgram(c, c.arg(0), true)) return c.returns(c.put32(c.arg(1), k32BitBinary) ? 1 : 0);
       c.lastError(kErrorFileNotFound);
       c.returns(0);
     }, "wp"},
    // One drive, C:, a fixed disk of 10 GB with 5 GB free.
    {"GetLogicalDriveStringsW", [](TApiCall& c) {
       constexpr uint32_t kNeeded = 4;  // "C:\" and the list's closing zero, in units
       // A buffer smaller than four units gets back the size it needs.
       if (c.arg(0) < kNeeded) return c.returns(kNeeded);
       c.copyText(c.arg(1), 4, "C:\\", true);
       // The zero at byte 8 closes the list. On success the call returns 3, the length without
       // that final zero.
       c.returns(c.put16(c.arg(1) + 8, 0) ? kNeeded - 1 : 0);
     }, "dp"},
    {"GetLogicalDrives", [](TApiCall& c) { c.returns(1u << 2); }, ""},
    {"GetDiskFreeSpaceExW", [](TApiCall& c) {
       constexpr uint64_t kFree = 5ull << 30, kTotal = 10ull << 30;
       // Args 1 to 3 receive the caller's free bytes, the total bytes and the total free bytes;
       // only arg 2 gets the total. Null pointers are skipped, and each 64-bit value is written
       // low word first.
       for (uint32_t i = 1; i <= 3; ++i)
         if (c.arg(i)) {
           const uint64_t v = i == 2 ? kTotal : kFree;
           c.put32(c.arg(i), uint32_t(v)), c.put32(c.arg(i) + 4, uint32_t(v >> 32));
         }
       c.returns(1);
     }, "wppp"},
    {"CloseHandle", [](TApiCall& c) { c.process.openFiles.erase(c.arg(0)); c.returns(1); }, "p"},
};

}  // namespace

const TApiGroup kKernel32Files = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

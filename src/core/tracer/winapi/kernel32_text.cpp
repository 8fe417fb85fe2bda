// kernel32 texts: code pages (the ANSI page is Latin-1 as far as the
// emulation goes: a byte is its own UTF-16 unit), the lstr functions, an
// empty environment and the fixed directories of the sandbox.
#include "core/tracer/winapi/api_table.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace ryx::winapi {
namespace {

// Error codes set in last error by the conversion and environment calls.
constexpr uint32_t kErrorInsufficientBuffer = 122, kErrorEnvvarNotFound = 203;
// Bounds the scan for a terminator, so an unterminated text stops after 0x100000 units.
constexpr uint32_t kMaxText = 0x100000;

// The units of a text given by pointer and count (-1: up to and with its
// zero); false when it leaves guest memory.
bool units(TApiCall& c, uint32_t at, uint32_t count, uint32_t unit, std::vector<uint16_t>& out) {
  // With count -1 the loop stops at the first zero unit, which is kept in out, or after kMaxText
  // units without one, still returning true. A count of 0 gives an empty text and true.
  out.clear();
  for (uint32_t i = 0; count == 0xFFFFFFFF ? i < kMaxText : i < count; ++i) {
    uint8_t b[2] = {};
    // With unit 1 only b[0] is read and b[1] stays 0; with unit 2 the two bytes form a
    // little-endian unit.
    if (!c.read(at + unit * i, b, unit)) return false;
    out.push_back(uint16_t(b[0] | (unit == 2 ? b[1] << 8 : 0)));
    if (count == 0xFFFFFFFF && out.back() == 0) break;
  }
  return true;
}

// Converts between the code page and UTF-16: source (arg 2, count arg 3) to
// the buffer (arg 4, size arg 5); a size of 0 asks for the length.
void convert(TApiCall& c, uint32_t fromUnit, uint32_t toUnit) {
  std::vector<uint16_t> text;
  // With count -1 the terminator is part of the text, so both the length asked for and the units
  // written include it: "ab" with count -1 and size 0 returns 3.
  if (!units(c, c.arg(2), c.arg(3), fromUnit, text)) return c.returns(0);
  const uint32_t size = c.arg(5);
  if (size == 0) return c.returns(uint32_t(text.size()));
  // A buffer too small gets error 122 and 0, and nothing is written.
  if (text.size() > size) {
    c.lastError(kErrorInsufficientBuffer);
    return c.returns(0);
  }
  for (uint32_t i = 0; i < text.size(); ++i) {
    // Narrowing turns any unit above 0xFF into '?': 0x00E9 stays byte 0xE9, while 0x20AC becomes
    // '?'. Widening zero-extends, so byte 0xE9 becomes 0x00E9.
    const uint16_t u = toUnit == 1 && text[i] > 0xFF ? '?' : text[i];
    const uint8_t b[2] = {uint8_t(u), uint8_t(u >> 8)};
    if (!c.write(c.arg(4) + toUnit * i, b, toUnit)) return c.returns(0);
  }
  c.returns(uint32_t(text.size()));
}

void length(TApiCall& c, uint32_t unit) {
  std::vector<uint16_t> text;
  // The text read includes its zero, hence the minus one; a null pointer or an unreadable text
  // gives 0.
  c.returns(c.arg(0) && units(c, c.arg(0), 0xFFFFFFFF, unit, text) ? uint32_t(text.size() - 1) : 0);
}

void copy(TApiCall& c, uint32_t unit) {
  std::vector<uint16_t> text;
  // The copy includes the terminator. It returns the destination, or 0 when the source is
  // unreadable or a write fails part way, in which case the units before it are already written.
  if (!units(c, c.arg(1), 0xFFFFFFFF, unit, text)) return c.returns(0);
  for (uint32_t i = 0; i < text.size(); ++i) {
    const uint8_t b[2] = {uint8_t(text[i]), uint8_t(text[i] >> 8)};
    if (!c.write(c.arg(0) + unit * i, b, unit)) return c.returns(0);
  }
  c.returns(c.arg(0));
}

// Only ASCII A to Z fold, to lower case; every other unit compares by its value.
int fold(uint16_t u, bool ignoreCase) { return ignoreCase && u >= 'A' && u <= 'Z' ? u + 32 : u; }

void compare(TApiCall& c, uint32_t unit, bool ignoreCase) {
  std::vector<uint16_t> a, b;
  // Read failures are not checked: the units read so far count, and missing ones compare as 0.
  // "abc" against "abd" differs at index 2 and returns -1; "ab" against "abc" compares 0 with 'c'
  // and also returns -1.
  units(c, c.arg(0), 0xFFFFFFFF, unit, a);
  units(c, c.arg(1), 0xFFFFFFFF, unit, b);
  for (size_t i = 0;; ++i) {
    const int x = i < a.size() ? fold(a[i], ignoreCase) : 0, y = i < b.size() ? fold(b[i], ignoreCase) : 0;
    // Only -1 (0xFFFFFFFF) or 1 is returned, never the difference of the units.
    if (x != y) return c.returns(x < y ? 0xFFFFFFFF : 1);
    if (x == 0) return c.returns(0);
  }
}

void environmentVariable(TApiCall& c) {
  // The environment is empty, so every lookup fails with ERROR_ENVVAR_NOT_FOUND.
  c.lastError(kErrorEnvvarNotFound);
  c.returns(0);
}

void environmentBlock(TApiCall& c, bool wide) {
  // Each width has one block, allocated on first use and reused after that. Its first dword is
  // zeroed on every call, which is an empty list: two zero bytes for the narrow form and two zero
  // units for the wide one.
  uint32_t& block = wide ? c.process.wenvironment : c.process.environment;
  if (!block) block = c.process.heap.allocate(4);
  c.put32(block, 0);
  c.returns(block);
}

void directory(TApiCall& c, const char* path, bool wide, bool sizeFirst) {
  // GetCurrentDirectory takes the size first and the buffer second; the system and Windows
  // directory calls take them the other way round.
  const uint32_t buffer = sizeFirst ? c.arg(1) : c.arg(0), size = sizeFirst ? c.arg(0) : c.arg(1);
  const uint32_t needed = uint32_t(std::string(path).size());
  // A size not above the length returns the length plus one for the terminator: kSystemDirectory
  // has 19 characters, so a size of 19 gets 20. Otherwise the result is whatever copyText returns.
  if (size <= needed) return c.returns(needed + 1);
  c.returns(c.copyText(buffer, size, path, wide));
}

constexpr const char* kCurrentDirectory = "C:\\Program Files\\Traced";
constexpr const char* kSystemDirectory = "C:\\windows\\system32";
constexpr const char* kWindowsDirectory = "C:\\windows";

// GetFullPathNameW: a relative name joins the current directory, a name
// from the root gets its drive; "." and ".." are kept as written. The file
// part points behind the last separator.
void fullPath(TApiCall& c) {
  std::string name;
  if (!c.wideText(c.arg(0), name) || name.empty()) return c.returns(0);
  // "C:foo" also counts as having a drive and is kept as written.
  const bool drive = name.size() >= 2 && name[1] == ':';
  // For example, "a.txt" becomes "C:\Program Files\Traced\a.txt" and "\x" becomes "C:\x".
  const std::string path = drive                                  ? name
                           : name[0] == '\\' || name[0] == '/' ? "C:" + name
                                                                 : std::string(kCurrentDirectory) + "\\" + name;
  // UTF-16 units: the UTF-8 bytes that start a character.
  auto units = [](const std::string& s, size_t end) {
    uint32_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx).
    for (size_t i = 0; i < end; ++i) n += (uint8_t(s[i]) & 0xC0) != 0x80;
    return n;
  };
  const uint32_t length = units(path, path.size());
  // A buffer too small returns the units needed, terminator included.
  if (c.arg(1) <= length) return c.returns(length + 1);
  c.returns(c.copyText(c.arg(2), c.arg(1), path, true));
  // With no separator, npos + 1 wraps to 0, so the file part is the start of the buffer. For
  // "C:\a\b.txt" the last separator is at 4, so the file part lies 5 units, 10 bytes, into the
  // buffer.
  const size_t slash = path.find_last_of("\\/");
  if (c.arg(3)) c.put32(c.arg(3), c.arg(2) + 2 * units(path, slash + 1));
}

// GetStringTypeW's first kind (CT_CTYPE1) by the "C" locale's classes;
// the other kinds say nothing (zeros).
void stringType(TApiCall& c) {
  // kMaxUnits caps both the scan for a terminator and the number of units classified.
  constexpr uint32_t kCtype1 = 1, kMaxUnits = 0x10000;
  const uint32_t kind = c.arg(0), text = c.arg(1), types = c.arg(3);
  uint32_t count = c.arg(2);
  // Only kinds 1, 2 and 4 (CT_CTYPE1 to CT_CTYPE3) are accepted; anything else sets error 87.
  if (!text || !types || (kind != 1 && kind != 2 && kind != 4)) {
    c.lastError(87);  // invalid parameter
    return c.returns(0);
  }
  // With count -1 the scan stops at a zero or an unreadable unit, and the count then grows by one
  // for the terminator.
  if (count == 0xFFFFFFFF) {
    count = 0;
    uint8_t b[2] = {1, 0};
    while (count < kMaxUnits && c.read(text + 2 * count, b, 2) && (b[0] | b[1])) ++count;
    ++count;  // the zero is classified too
  }
  for (uint32_t i = 0; i < count && i < kMaxUnits; ++i) {
    uint8_t b[2];
    if (!c.read(text + 2 * i, b, 2)) return c.returns(0);
    const uint32_t ch = b[0] | b[1] << 8;
    uint16_t type = 0;
    if (kind == kCtype1 && ch < 0x80) {
      // Unsigned subtraction makes a character below the range wrap to a large value, so one
      // comparison checks both ends.
      const bool upper = ch - 'A' < 26, lower = ch - 'a' < 26, digit = ch - '0' < 10;
      const bool space = ch == ' ' || (ch >= 9 && ch <= 13), control = ch < 0x20 || ch == 0x7F;
      // 0x200 (C1_DEFINED) is always set; upper and lower letters add alpha as well. For example
      // 'A' gives 0x200|0x101|0x80 = 0x381, and ' ' gives 0x200|8|0x40 = 0x248. Units at or above
      // 0x80 get 0.
      type = uint16_t(0x200 | (upper ? 0x101 : 0) | (lower ? 0x102 : 0) | (digit ? 4 : 0) | (space ? 8 : 0) |
                      (control ? 0x20 : 0) | (ch == ' ' || ch == '\t' ? 0x40 : 0) |
                      (digit || (ch | 0x20) - 'a' < 6 ? 0x80 : 0) |
                      (!upper && !lower && !digit && !space && !control ? 0x10 : 0));
    }
    if (!c.put16(types + 2 * i, type)) return c.returns(0);
  }
  c.returns(1);
}

// LCMapStringW: a copy, the Latin letters folded when the flags ask; a
// zero destination size asks for the length. Other mappings copy as is.
void mapString(TApiCall& c) {
  constexpr uint32_t kLowercase = 0x100, kUppercase = 0x200, kMaxUnits = 0x10000;
  const uint32_t flags = c.arg(1), text = c.arg(2), to = c.arg(4), room = c.arg(5);
  uint32_t count = c.arg(3);
  // A null text or a count of 0 sets error 87 and returns 0.
  if (!text || count == 0) {
    c.lastError(87);
    return c.returns(0);
  }
  std::vector<uint16_t> units;
  uint8_t b[2];
  // Reads up to min(count, kMaxUnits) units; with count -1 it stops after the zero, which is kept.
  // An unreadable unit ends the text early without an error.
  while (units.size() < std::min(count, kMaxUnits) && c.read(text + 2 * uint32_t(units.size()), b, 2)) {
    units.push_back(uint16_t(b[0] | b[1] << 8));
    if (count == 0xFFFFFFFF && units.back() == 0) break;  // the zero counts
  }
  for (uint16_t& u : units) {
    // Only ASCII letters change. With both flags set, lowering runs first and raising second, so
    // the result is upper case.
    if ((flags & kLowercase) && uint32_t(u - 'A') < 26) u = uint16_t(u + 32);
    if ((flags & kUppercase) && uint32_t(u - 'a') < 26) u = uint16_t(u - 32);
  }
  const uint32_t n = uint32_t(units.size());
  // A room of 0 returns the units needed, including a zero when one was counted.
  if (room == 0) return c.returns(n);
  if (room < n) {
    c.lastError(122);  // insufficient buffer
    return c.returns(0);
  }
  for (uint32_t i = 0; i < n; ++i)
    if (!c.put16(to + 2 * i, units[i])) return c.returns(0);
  c.returns(n);
}

// Each entry gives the export name, its handler and one letter per argument.
const TApiFunction kFunctions[] = {
    {"MultiByteToWideChar", [](TApiCall& c) { convert(c, 1, 2); }, "ddsdpd"},
    {"WideCharToMultiByte", [](TApiCall& c) { convert(c, 2, 1); }, "ddwdpdpp"},
    {"GetStringTypeW", stringType, "ddwdp"},
    {"LCMapStringW", mapString, "ddwdpd"},
    {"GlobalAddAtomA", [](TApiCall& c) { c.returns(c.process.lastMessage++); }, "s"},
    {"GlobalAddAtomW", [](TApiCall& c) { c.returns(c.process.lastMessage++); }, "w"},
    {"GetACP", [](TApiCall& c) { c.returns(1252); }, ""},
    {"GetUserDefaultLangID", [](TApiCall& c) { c.returns(0x0409); }, ""},  // English (United States)
    {"GetUserDefaultLCID", [](TApiCall& c) { c.returns(0x0409); }, ""},
    {"GetSystemDefaultLCID", [](TApiCall& c) { c.returns(0x0409); }, ""},
    {"GetThreadLocale", [](TApiCall& c) { c.returns(0x0409); }, ""},
    {"GetSystemDefaultLangID", [](TApiCall& c) { c.returns(0x0409); }, ""},
    {"GetOEMCP", [](TApiCall& c) { c.returns(437); }, ""},
    {"IsValidCodePage", [](TApiCall& c) { c.returns(1); }, "d"},
    {"GetCPInfo", [](TApiCall& c) {
       // A CPINFO with MaxCharSize 1, default character '?' and no lead-byte ranges, all the rest
       // zero.
       const uint8_t info[20] = {1, 0, 0, 0, '?'};
       c.returns(c.write(c.arg(1), info, sizeof info) ? 1 : 0);
     }, "dp"},
    {"lstrlenA", [](TApiCall& c) { length(c, 1); }, "s"},
    {"lstrlenW", [](TApiCall& c) { length(c, 2); }, "w"},
    {"lstrcpyA", [](TApiCall& c) { copy(c, 1); }, "ps"},
    {"lstrcpyW", [](TApiCall& c) { copy(c, 2); }, "pw"},
    {"lstrcmpA", [](TApiCall& c) { compare(c, 1, false); }, "ss"},
    {"lstrcmpW", [](TApiCall& c) { compare(c, 2, false); }, "ww"},
    {"lstrcmpiA", [](TApiCall& c) { compare(c, 1, true); }, "ss"},
    {"lstrcmpiW", [](TApiCall& c) { compare(c, 2, true); }, "ww"},
    {"GetEnvironmentVariableA", environmentVariable, "spd"},
    {"GetEnvironmentVariableW", environmentVariable, "wpd"},
    {"SetEnvironmentVariableA", [](TApiCall& c) { c.returns(1); }, "ss"},
    {"SetEnvironmentVariableW", [](TApiCall& c) { c.returns(1); }, "ww"},
    {"GetEnvironmentStrings", [](TApiCall& c) { environmentBlock(c, false); }, ""},
    {"GetEnvironmentStringsA", [](TApiCall& c) { environmentBlock(c, false); }, ""},
    {"GetEnvironmentStringsW", [](TApiCall& c) { environmentBlock(c, true); }, ""},
    {"FreeEnvironmentStringsA", [](TApiCall& c) { c.returns(1); }, "p"},
    {"FreeEnvironmentStringsW", [](TApiCall& c) { c.returns(1); }, "p"},
    {"GetCurrentDirectoryA", [](TApiCall& c) { directory(c, kCurrentDirectory, false, true); }, "dp"},
    {"GetCurrentDirectoryW", [](TApiCall& c) { directory(c, kCurrentDirectory, true, true); }, "dp"},
    {"GetSystemDirectoryA", [](TApiCall& c) { directory(c, kSystemDirectory, false, false); }, "pd"},
    {"GetSystemDirectoryW", [](TApiCall& c) { directory(c, kSystemDirectory, true, false); }, "pd"},
    {"GetWindowsDirectoryA", [](TApiCall& c) { directory(c, kWindowsDirectory, false, false); }, "pd"},
    {"GetWindowsDirectoryW", [](TApiCall& c) { directory(c, kWindowsDirectory, true, false); }, "pd"},
    {"GetFullPathNameW", fullPath, "wdpp"},
};

}  // namespace

// Exported so the API table can look these handlers up by name.
const TApiGroup kKernel32Text = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

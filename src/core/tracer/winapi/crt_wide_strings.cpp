// The C runtime's UTF-16 string functions over guest memory (texts up to
// 512 K units). Case folds only the Latin letters, as the "C" locale does.
#include "core/tracer/winapi/api_table.h"

#include <cstdlib>
#include <iterator>
#include <string>

namespace ryx::winapi {
namespace {

// Cap on the units read from one address: 512 K units, 1 MB of guest bytes.
constexpr uint32_t kMaxUnits = 0x80000;

// The units of a text before its zero; those readable when it leaves guest
// memory first.
std::u16string units(TApiCall& c, uint32_t at, uint32_t max = kMaxUnits) {
  // Each unit is built little-endian, low byte first; reading stops at a zero unit, at max units
  // or at the first failed read, and a max of 0 gives an empty text.
  std::u16string s;
  uint8_t b[2];
  while (s.size() < max && c.read(at + 2 * uint32_t(s.size()), b, 2) && (b[0] | b[1])) s += char16_t(b[0] | b[1] << 8);
  return s;
}

// Writes the units and then one zero unit, two bytes each, and returns false at the first failed
// write, keeping the units already written.
bool put(TApiCall& c, uint32_t at, const std::u16string& s) {
  for (size_t i = 0; i <= s.size(); ++i)
    if (!c.put16(at + 2 * uint32_t(i), i < s.size() ? uint16_t(s[i]) : 0)) return false;
  return true;
}

char16_t lower(char16_t ch) { return ch >= 'A' && ch <= 'Z' ? char16_t(ch + 32) : ch; }
char16_t upper(char16_t ch) { return ch >= 'a' && ch <= 'z' ? char16_t(ch - 32) : ch; }

// Both texts are read up to the limit, so a text cut there compares as if it ended: wcsncmp of
// "abcd" and "abce" with 3 sees "abc" twice and returns 0. Uncounted forms use kMaxUnits.
void compare(TApiCall& c, bool ignoreCase, bool counted) {
  const uint32_t limit = counted ? c.arg(2) : kMaxUnits;
  const std::u16string a = units(c, c.arg(0), limit), b = units(c, c.arg(1), limit);
  for (size_t i = 0;; ++i) {
    char16_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
    if (ignoreCase) x = lower(x), y = lower(y);
    if (x != y) return c.returns(x < y ? 0xFFFFFFFF : 1);
    if (x == 0) return c.returns(0);
  }
}

// Index to guest address, two bytes a unit from the first argument, or 0 for npos: index 3 of a
// text at 0x2000 gives 0x2006.
uint32_t atOrZero(TApiCall& c, size_t at) { return at == std::u16string::npos ? 0 : c.arg(0) + 2 * uint32_t(at); }

void find(TApiCall& c, bool last) {
  const std::u16string s = units(c, c.arg(0));
  const char16_t ch = char16_t(c.arg(1));
  // The zero unit finds the terminator's address.
  const size_t at = ch == 0 ? s.size() : last ? s.rfind(ch) : s.find(ch);
  c.returns(atOrZero(c, at));
}

// wcstol and wcstoul over the ASCII digits of the text.
void number(TApiCall& c, bool isUnsigned) {
  // Only 64 units are read, and each non-ASCII unit becomes '?', which no base takes as a digit,
  // so parsing stops there.
  const std::u16string s = units(c, c.arg(0), 64);
  std::string ascii;
  for (char16_t ch : s) ascii += ch < 0x80 ? char(ch) : '?';
  char* end = nullptr;
  const int base = int(c.arg(2));
  // Outside base 0 or 2 to 36 nothing is parsed: the value is 0, end stays null and the end
  // pointer written is the text's own address.
  const bool validBase = base == 0 || (base >= 2 && base <= 36);
  const uint32_t value = !validBase ? 0
                         : isUnsigned ? uint32_t(std::strtoul(ascii.c_str(), &end, base))
                                      : uint32_t(std::strtol(ascii.c_str(), &end, base));
  // One ASCII character per unit, so the byte offset is twice the character offset.
  if (c.arg(1)) c.put32(c.arg(1), c.arg(0) + 2 * uint32_t(end ? end - ascii.c_str() : 0));
  c.returns(value);
}

const TApiFunction kFunctions[] = {
    {"wcslen", [](TApiCall& c) { c.returns(uint32_t(units(c, c.arg(0)).size())); }, "w"},
    {"wcsnlen", [](TApiCall& c) { c.returns(uint32_t(units(c, c.arg(0), c.arg(1)).size())); }, "wd"},
    {"wcscmp", [](TApiCall& c) { compare(c, false, false); }, "ww"},
    {"wcsncmp", [](TApiCall& c) { compare(c, false, true); }, "wwd"},
    {"_wcsicmp", [](TApiCall& c) { compare(c, true, false); }, "ww"},
    {"_wcsnicmp", [](TApiCall& c) { compare(c, true, true); }, "wwd"},
    {"wcscpy", [](TApiCall& c) { put(c, c.arg(0), units(c, c.arg(1))); c.returns(c.arg(0)); }, "pw"},
    {"wcscat", [](TApiCall& c) {
       const std::u16string s = units(c, c.arg(0));
       // The source's first unit lands on the destination's terminator.
       put(c, c.arg(0) + 2 * uint32_t(s.size()), units(c, c.arg(1)));
       c.returns(c.arg(0));
     }, "pw"},
    {"wcsncpy", [](TApiCall& c) {
       // At most count units are read, so a source that long or longer is written with no
       // terminator.
       const std::u16string s = units(c, c.arg(1), c.arg(2));
       // Pads with zeros up to the count, as strncpy does.
       for (uint32_t i = 0; i < c.arg(2) && i < kMaxUnits; ++i)
         if (!c.put16(c.arg(0) + 2 * i, i < s.size() ? uint16_t(s[i]) : 0)) break;
       c.returns(c.arg(0));
     }, "pwd"},
    {"wcschr", [](TApiCall& c) { find(c, false); }, "wd"},
    {"wcsrchr", [](TApiCall& c) { find(c, true); }, "wd"},
    {"wcsstr", [](TApiCall& c) { c.returns(atOrZero(c, units(c, c.arg(0)).find(units(c, c.arg(1))))); }, "ww"},
    {"wcspbrk", [](TApiCall& c) { c.returns(atOrZero(c, units(c, c.arg(0)).find_first_of(units(c, c.arg(1))))); }, "ww"},
    {"_wcsdup", [](TApiCall& c) {
       const std::u16string s = units(c, c.arg(0));
       // Two bytes a unit plus the terminator; a null source, a full heap or a failed write
       // returns 0.
       const uint32_t copy = c.arg(0) ? c.process.heap.allocate(2 * uint32_t(s.size()) + 2) : 0;
       c.returns(copy && put(c, copy, s) ? copy : 0);
     }, "w"},
    {"wcstol", [](TApiCall& c) { number(c, false); }, "wpd"},
    {"wcstoul", [](TApiCall& c) { number(c, true); }, "wpd"},
    {"towlower", [](TApiCall& c) { c.returns(lower(char16_t(c.arg(0)))); }, "d"},
    {"towupper", [](TApiCall& c) { c.returns(upper(char16_t(c.arg(0)))); }, "d"},
    {"iswspace", [](TApiCall& c) { c.returns((c.arg(0) & 0xFFFF) == ' ' || ((c.arg(0) & 0xFFFF) >= 9 && (c.arg(0) & 0xFFFF) <= 13) ? 8 : 0); }, "d"},
    {"iswdigit", [](TApiCall& c) { c.returns((c.arg(0) & 0xFFFF) - '0' < 10 ? 4 : 0); }, "d"},
    {"iswxdigit", [](TApiCall& c) {
       const uint32_t ch = c.arg(0) & 0xFFFF;
       // The subtractions are unsigned and wrap below '0' and 'a', so one comparison checks each
       // range, and | 0x20 folds 'A' to 'F' onto 'a' to 'f': 'B' gives 1 < 6.
       c.returns(ch - '0' < 10 || (ch | 0x20) - 'a' < 6 ? 0x80 : 0);
     }, "d"},
    {"iswalpha", [](TApiCall& c) { c.returns(((c.arg(0) & 0xFFFF) | 0x20) - 'a' < 26 ? 0x103 : 0); }, "d"},
    {"iswprint", [](TApiCall& c) { c.returns((c.arg(0) & 0xFFFF) >= 0x20 && (c.arg(0) & 0xFFFF) != 0x7F ? 0x157 : 0); }, "d"},
};

}  // namespace

const TApiGroup kCrtWideStrings = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

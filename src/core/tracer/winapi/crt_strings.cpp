// The C runtime's string functions over guest memory (texts up to 1 MB).
#include "core/tracer/winapi/api_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace ryx::winapi {
namespace {

// Cap on the bytes textOf reads from one guest address, 1 MB; strncpy writes nothing when its
// count is above it.
constexpr uint32_t kMaxText = 0x100000;

// Copies the zero-ended guest text at `at` into a host string, passing kMaxText as the limit; the
// text functions below work on such copies and write their results back separately.
std::string textOf(TApiCall& c, uint32_t at) {
  std::string s;
  c.text(at, s, kMaxText);
  return s;
}

void zero(TApiCall& c) { c.returns(0); }

// Lowers only 'A' to 'Z', so 81 becomes 113 and bytes above 127 stay unchanged; tolower and the
// case-ignoring comparisons share it.
int fold(int ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; }

// Compares unsigned bytes for at most `limit` positions, reading past a string's end as its
// terminator, and returns -1, 0 or 1: "ab" against "abc" differs at index 2, 0 against 'c', giving
// -1.
int compareTexts(const std::string& a, const std::string& b, size_t limit, bool ignoreCase) {
  for (size_t i = 0; i < limit; ++i) {
    int x = i < a.size() ? uint8_t(a[i]) : 0, y = i < b.size() ? uint8_t(b[i]) : 0;
    if (ignoreCase) x = fold(x), y = fold(y);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

void put(TApiCall& c, uint32_t at, const std::string& s) { c.write(at, s.c_str(), uint32_t(s.size() + 1)); }

void compare(TApiCall& c, bool ignoreCase, bool counted) {
  // The counted forms take their limit from the third argument; the others use the largest size_t,
  // so only a difference or the terminators stop the loop. A -1 result reaches EAX as 0xFFFFFFFF.
  const size_t limit = counted ? c.arg(2) : size_t(-1);
  c.returns(uint32_t(compareTexts(textOf(c, c.arg(0)), textOf(c, c.arg(1)), limit, ignoreCase)));
}

void find(TApiCall& c, bool last) {
  const std::string s = textOf(c, c.arg(0));
  const char ch = char(c.arg(1));
  // A zero character finds the terminator, e.g. a 5-byte text at 0x1000 gives 0x1005; otherwise a
  // miss returns 0.
  const size_t at = ch == 0 ? s.size() : last ? s.rfind(ch) : s.find(ch);
  c.returns(at == std::string::npos ? 0 : c.arg(0) + uint32_t(at));
}

// strtol and strtoul on a host copy with the base passed through; the end pointer becomes the
// text's guest address plus the parsed length, written only when the second argument is non-zero.
void number(TApiCall& c, bool isUnsigned) {
  const std::string s = textOf(c, c.arg(0));
  char* end = nullptr;
  const int base = int(c.arg(2));
  const uint32_t value = isUnsigned ? uint32_t(std::strtoul(s.c_str(), &end, base)) : uint32_t(std::strtol(s.c_str(), &end, base));
  if (c.arg(1)) c.put32(c.arg(1), c.arg(0) + uint32_t(end - s.c_str()));
  c.returns(value);
}

const TApiFunction kFunctions[] = {
    {"strlen", [](TApiCall& c) { c.returns(uint32_t(textOf(c, c.arg(0)).size())); }, "s"},
    {"strcmp", [](TApiCall& c) { compare(c, false, false); }, "ss"},
    {"strncmp", [](TApiCall& c) { compare(c, false, true); }, "ssd"},
    {"_stricmp", [](TApiCall& c) { compare(c, true, false); }, "ss"},
    {"_strnicmp", [](TApiCall& c) { compare(c, true, true); }, "ssd"},
    {"strcpy", [](TApiCall& c) {
       // The source is read in full before any byte is written.
       put(c, c.arg(0), textOf(c, c.arg(1)));
       c.returns(c.arg(0));
     }, "ps"},
    {"strcat", [](TApiCall& c) {
       const std::string head = textOf(c, c.arg(0));
       // The source's first byte lands on the destination's terminator.
       put(c, c.arg(0) + uint32_t(head.size()), textOf(c, c.arg(1)));
       c.returns(c.arg(0));
     }, "ps"},
    {"strncpy", [](TApiCall& c) {
       std::string s = textOf(c, c.arg(1));
       const uint32_t n = c.arg(2);
       if (n <= kMaxText) {
         // Exactly n bytes go out: the source cut at n or padded with zeros, so a 3-byte source
         // with n 5 writes 3 bytes and two zeros, and a source of n bytes or more gets no
         // terminator.
         s.resize(n, '\0');
         c.write(c.arg(0), s.data(), n);
       }
       c.returns(c.arg(0));
     }, "psd"},
    {"strchr", [](TApiCall& c) { find(c, false); }, "sd"},
    {"strrchr", [](TApiCall& c) { find(c, true); }, "sd"},
    {"strspn", [](TApiCall& c) { c.returns(uint32_t(std::min(textOf(c, c.arg(0)).find_first_not_of(textOf(c, c.arg(1))), textOf(c, c.arg(0)).size()))); }, "ss"},
    {"strcspn", [](TApiCall& c) { c.returns(uint32_t(std::min(textOf(c, c.arg(0)).find_first_of(textOf(c, c.arg(1))), textOf(c, c.arg(0)).size()))); }, "ss"},
    {"strpbrk", [](TApiCall& c) {
       const size_t at = textOf(c, c.arg(0)).find_first_of(textOf(c, c.arg(1)));
       c.returns(at == std::string::npos ? 0 : c.arg(0) + uint32_t(at));
     }, "ss"},
    {"strstr", [](TApiCall& c) {
       // An empty needle is found at offset 0, which returns the text's own address.
       const size_t at = textOf(c, c.arg(0)).find(textOf(c, c.arg(1)));
       c.returns(at == std::string::npos ? 0 : c.arg(0) + uint32_t(at));
     }, "ss"},
    {"_strdup", [](TApiCall& c) { c.returns(c.arg(0) ? c.newText(textOf(c, c.arg(0))) : 0); }, "s"},
    {"atoi", [](TApiCall& c) { c.returns(uint32_t(std::atoi(textOf(c, c.arg(0)).c_str()))); }, "s"},
    {"atol", [](TApiCall& c) { c.returns(uint32_t(std::atol(textOf(c, c.arg(0)).c_str()))); }, "s"},
    {"strtol", [](TApiCall& c) { number(c, false); }, "spd"},
    {"strtoul", [](TApiCall& c) { number(c, true); }, "spd"},
    {"toupper", [](TApiCall& c) { c.returns(c.arg(0) >= 'a' && c.arg(0) <= 'z' ? c.arg(0) - 32 : c.arg(0)); }, "d"},
    {"tolower", [](TApiCall& c) { c.returns(uint32_t(fold(int(c.arg(0))))); }, "d"},
    {"isdigit", [](TApiCall& c) { c.returns(c.arg(0) >= '0' && c.arg(0) <= '9' ? 4 : 0); }, "d"},
    {"setlocale", [](TApiCall& c) {
       // Created once per process; later calls return the same guest text whatever they ask for.
       if (!c.process.locale) c.process.locale = c.newText("C");
       c.returns(c.process.locale);
     }, "ds"},
    // The "C" locale's facts: no code page, one byte a character.
    {"___lc_codepage_func", zero, ""},
    {"___mb_cur_max_func", [](TApiCall& c) { c.returns(1); }, ""},
    {"srand", [](TApiCall& c) { c.process.random = c.arg(0); }, "d"},
    {"rand", [](TApiCall& c) {
       // The C runtime's own generator, so that a seed gives its numbers.
       c.process.random = c.process.random * 214013 + 2531011;
       // Bits 16 to 30 of the new state, so results run from 0 to 32767.
       c.returns(c.process.random >> 16 & 0x7FFF);
     }, ""},
    {"_wgetenv", zero, "w"},
    {"getenv", zero, "s"},
    {"_putenv", zero, "s"},
    // One thread: the runtime's locks are always free.
    {"_lock", [](TApiCall&) {}, "d"},
    {"_unlock", [](TApiCall&) {}, "d"},
    {"_wputenv", zero, "w"},
    {"_create_locale", [](TApiCall& c) { c.returns(c.process.heap.allocate(16)); }, "ds"},
    {"_free_locale", [](TApiCall& c) { c.process.heap.release(c.arg(0)); }, "p"},
    // libgcc's frame tables: the unwinder reads .eh_frame itself.
    {"__register_frame_info", [](TApiCall&) {}, "pp"},
    {"__deregister_frame_info", zero, "p"},
    {"_setmode", [](TApiCall& c) { c.returns(0x4000); }, "dd"},
    {"isspace", [](TApiCall& c) { c.returns(c.arg(0) == ' ' || (c.arg(0) >= 9 && c.arg(0) <= 13) ? 8 : 0); }, "d"},
};

}  // namespace

const TApiGroup kCrtStrings = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

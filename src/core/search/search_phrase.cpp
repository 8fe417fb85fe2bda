/*
 * Turns a search phrase and its chosen type into the byte pattern to look for. buildSearchPattern
 * cuts the phrase to the field's length, maps an unknown type to the hex value type and tries the
 * type's strict form first. A phrase that misses that form is refused when fewer than two of its
 * first characters (8, 10 or 80, by type) are not digits of the kind; otherwise it falls back to a
 * text search. Texts go through textPattern, which refuses an empty phrase and writes one byte per
 * character, or two for the 16-bit type.
 */
#include "core/search/search_phrase.h"

#include <cerrno>
#include <cstdlib>

#include "core/util/hex_digits.h"

namespace ryx {
namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return hexDigitValue(c) >= 0; }

// Characters among the first `window` that are not digits of the kind.
size_t strangers(const std::string& phrase, size_t window, bool (*digit)(char)) {
  size_t n = 0;
  for (size_t i = 0; i < phrase.size() && i < window; ++i)
    if (!digit(phrase[i])) ++n;
  return n;
}

bool allDigits(const std::string& phrase, bool (*digit)(char)) {
  for (char c : phrase)
    if (!digit(c)) return false;
  return true;
}

TMessage refusal(const char* text, const char* caption) {
  TMessage r;
  r.text = text;
  r.caption = caption;
  r.icon = MsgIcon::Exclamation;
  return r;
}

// Lowest byte first; a count below 4 drops the high bytes of the value.
void putLittleEndian(uint32_t value, size_t count, std::vector<uint8_t>& out) {
  for (size_t i = 0; i < count; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void textPattern(TSearchPattern& p, bool caseSensitive) {
  const bool unicode = p.type == kSearchUnicode;
  if (p.phrase.empty()) {
    p.refused = true;
    p.refusal = unicode ? refusal("你必须输入字串!\n(比如. 我不喜欢 Unicode)", "无效的Unicode 字符串")
                        : refusal("你必须输入字串!\n(比如. LFS 规则)", "无效的ASCII 字串");
    return;
  }
  p.foldCase = !caseSensitive;
  for (char c : p.phrase) {
    uint8_t b = uint8_t(c);
    // When case is folded only the ASCII letters a to z are raised to A to Z; every other byte,
    // non-ASCII ones included, stays as typed.
    if (p.foldCase && b >= 'a' && b <= 'z') b = uint8_t(b - 32);
    p.bytes.push_back(b);
    // The 16-bit form puts a zero byte after each byte: "Ab" folded gives 41 00 42 00.
    if (unicode) p.bytes.push_back(0);
  }
}

}  // namespace

TSearchPattern buildSearchPattern(const std::string& phrase, SearchType type, bool caseSensitive) {
  TSearchPattern p;
  p.phrase = phrase.substr(0, kSearchPhraseLength);
  // Any type value beyond the last one is searched as a hex value.
  p.type = type > kSearchUnicode ? kSearchHexValue : type;
  const std::string& s = p.phrase;

  switch (p.type) {
    case kSearchHexValue:
      // Up to eight hex digits give (size+1)/2 bytes: "6a12" is 0x6A12, stored as 12 6A, and "abc"
      // is 0xABC, stored as BC 0A. The phrase is then replaced by formatHex's text for 2n digits.
      if (!s.empty() && s.size() <= 8 && allDigits(s, isHexDigit)) {
        const uint32_t value = uint32_t(std::strtoul(s.c_str(), nullptr, 16));
        const size_t n = (s.size() + 1) / 2;
        putLittleEndian(value, n, p.bytes);
        char digits[8];
        p.phrase.assign(digits, size_t(formatHex(value, int(2 * n), digits)));
        return p;
      }
      // Not a value, yet fewer than two non-hex characters among the first eight, as in
      // "123456789" (too long) or "12g4": refused rather than read as text. "hello" has four and
      // becomes a text search.
      if (strangers(s, 8, isHexDigit) < 2) {
        p.refused = true;
        p.refusal = refusal("你必须输入hex 的值!\n(最大. 32-位 在8-位跨距 比如. 006a12)", "无效的hex 值");
        return p;
      }
      break;
    case kSearchDecimalValue:
      if (!s.empty() && s.size() <= 10 && allDigits(s, isDecimalDigit)) {
        errno = 0;
        unsigned long long value = std::strtoull(s.c_str(), nullptr, 10);
        // At most ten digits get here; a ten-digit value above 4294967295 is clamped to it.
        if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
        // A leading zero asks for a 16-bit value: "0258" is 0x102, giving the two bytes 02 01 and
        // keeping only the low 16 bits.
        putLittleEndian(uint32_t(value), s[0] == '0' ? 2 : 4, p.bytes);
        return p;
      }
      if (strangers(s, 10, isDecimalDigit) < 2) {
        p.refused = true;
        p.refusal = refusal("你必须输入十进制值!\n(16位以0开头的32位，但不用它)", "无效的十进制值");
        return p;
      }
      break;
    case kSearchByteList:
      // A byte list needs an even count of hex digits, each pair one byte: "0A1b" gives 0A 1B.
      if (!s.empty() && s.size() % 2 == 0 && allDigits(s, isHexDigit)) {
        for (size_t i = 0; i < s.size(); i += 2)
          p.bytes.push_back(uint8_t(hexDigitValue(s[i]) << 4 | hexDigitValue(s[i + 1])));
        return p;
      }
      if (strangers(s, 80, isHexDigit) < 2) {
        p.refused = true;
        p.refusal = refusal("你必须输入字节列表!\n(i.e. 010203A405E607)", "无效的字节列表格式");
        return p;
      }
      break;
    case kSearchAscii:
    case kSearchUnicode:
      break;
  }
  // Value and byte-list phrases that were not refused arrive here and are searched as 8-bit text.
  if (p.type != kSearchUnicode) p.type = kSearchAscii;
  textPattern(p, caseSensitive);
  return p;
}

}  // namespace ryx

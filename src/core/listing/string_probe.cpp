/*
 * Measures candidate strings at a position. A 256-entry table built at compile time decides which
 * bytes count as characters. isStringAt counts byte or UTF-16 units up to a cap of 32 and applies
 * a minimum length that depends on whether the previous line was already inside a string of the
 * same width. A zero unit that follows is counted as the terminator.
 */
#include "core/listing/string_probe.h"

#include <array>

namespace ryx {
namespace {

constexpr uint32_t kMaxStringChars = 32;

constexpr std::array<bool, 256> makeStringCharTable() {
  std::array<bool, 256> t{};
  for (int c = 0x20; c <= 0x7E; ++c) t[c] = true;
  for (uint8_t c : {0xC4, 0xD6, 0xDC, 0xE4, 0xF6, 0xFC, 0xDF, 0x09, 0x0A, 0x0D}) t[c] = true;
  return t;
}
constexpr std::array<bool, 256> kStringChars = makeStringCharTable();

}  // namespace

bool isStringChar(uint8_t byte) { return kStringChars[byte]; }

uint32_t isStringAt(StringWidth width, const uint8_t* pos, const uint8_t* end, uint8_t state,
                    uint32_t minLength) {
  const uint32_t unit = width == StringWidth::Utf16 ? 2 : 1;
  const uint8_t continued = width == StringWidth::Utf16 ? kInsideUtf16String : kInsideByteString;
  uint32_t count = 0;
  const uint8_t* p = pos;
  auto unitFits = [&] { return p < end && uint32_t(end - p) >= unit; };
  // A UTF-16 unit counts only when its high byte is zero, so both widths accept the same
  // characters.
  auto isCharUnit = [&] { return isStringChar(p[0]) && (unit == 1 || p[1] == 0); };
  while (count < kMaxStringChars && unitFits() && isCharUnit()) {
    ++count;
    p += unit;
  }
  // A string has at least one character, whatever the minimum setting says.
  uint32_t needed = state == continued ? 1 : (minLength ? minLength : 1);
  if (count < needed) return 0;
  // "ab\0" in byte mode with minLength 2 gives count 2, plus 1 for the zero, so 3. A 40-character
  // run stops at 32, and no zero follows it, so the result is 32.
  bool zeroUnit = unitFits() && p[0] == 0 && (unit == 1 || p[1] == 0);
  return zeroUnit ? count + 1 : count;
}

}  // namespace ryx

// Hexadecimal numbers as the program writes them ("%.NX": upper case, no
// prefix) and reads them back. Formatted by hand: printf would dominate the
// decoder's and the listing's time.
#pragma once
#include <cstdint>

namespace ryx {

// 0...15 for a hexadecimal digit of either case, -1 for anything else.
inline int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// How many digits "%.NX" writes: at least `digits` (1...8), at most 8.
inline int hexDigitCount(uint32_t value, int digits) {
  int n = 1;
  while (n < 8 && (value >> (4 * n)) != 0) ++n;
  return n > digits ? n : digits > 8 ? 8 : digits;
}

// Writes the digits of "%.NX" (at least `digits`, at most 8) to `out` in
// reading order and returns how many there are.
inline int formatHex(uint32_t value, int digits, char (&out)[8]) {
  const int n = hexDigitCount(value, digits);
  for (int i = n - 1; i >= 0; --i, value >>= 4) out[i] = kHexDigits[value & 15];
  return n;
}

}  // namespace ryx

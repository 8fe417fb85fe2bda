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

// Writes the digits of "%.NX" (at least `digits`, at most 8) to `out` in
// reading order and returns how many there are.
inline int formatHex(uint32_t value, int digits, char (&out)[8]) {
  static const char kDigits[] = "0123456789ABCDEF";
  char reversed[8];
  int n = 0;
  do {
    reversed[n++] = kDigits[value & 15];
    value >>= 4;
  } while (n < 8 && (value != 0 || n < digits));
  for (int i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}

}  // namespace ryx

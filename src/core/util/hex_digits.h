// Hexadecimal numbers as the program writes them ("%.NX": upper case, no
// prefix) and reads them back. Formatted by hand: printf would dominate the
// decoder's and the listing's time.
#pragma once
#include <cstdint>
#include <cstring>

namespace ryx {

// 0...15 for a hexadecimal digit of either case, -1 for anything else.
inline int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The two digits of every byte value: numbers are written a byte at a time.
struct THexPairs {
  char pair[256][2];
};

constexpr THexPairs hexPairs() {
  THexPairs t{};
  for (int b = 0; b < 256; ++b) {
    t.pair[b][0] = kHexDigits[b >> 4];
    t.pair[b][1] = kHexDigits[b & 15];
  }
  return t;
}

constexpr THexPairs kHexPairs = hexPairs();

// How many digits "%.NX" writes: at least `digits` (1...8), at most 8.
inline int hexDigitCount(uint32_t value, int digits) {
  if (digits >= 8) return 8;
#if defined(__GNUC__)
  const int n = (35 - __builtin_clz(value | 1)) >> 2;  // significant digits, 1 for zero
#else
  int n = 1;
  while (n < 8 && (value >> (4 * n)) != 0) ++n;
#endif
  return n > digits ? n : digits;
}

// Writes the last `count` (1...8) hex digits of `value` to out[0, count) in
// reading order.
inline void writeHexDigits(uint32_t value, int count, char* out) {
  int end = count;
  for (; end >= 2; end -= 2, value >>= 8) std::memcpy(out + end - 2, kHexPairs.pair[value & 0xFF], 2);
  if (end) out[0] = kHexDigits[value & 15];
}

// Writes the digits of "%.NX" (at least `digits`, at most 8) to `out` in
// reading order and returns how many there are.
inline int formatHex(uint32_t value, int digits, char (&out)[8]) {
  const int n = hexDigitCount(value, digits);
  writeHexDigits(value, n, out);
  return n;
}

}  // namespace ryx

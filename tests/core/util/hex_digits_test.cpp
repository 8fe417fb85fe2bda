// Hexadecimal numbers as "%.NX" writes them: the digit count from the value
// and the minimum, odd and even counts, and the widest values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/util/hex_digits.h"

namespace ryx {
namespace {

TEST(HexDigitsTest, FormatsAsPrintfDoes) {
  const uint32_t values[] = {0,          1,          0xF,        0x10,       0xFF,      0x100,
                             0xABC,      0x1234,     0x12345,    0xFFFFF,    0x1000000, 0x7654321,
                             0x12345678, 0x80000000, 0xFFFFFFFF, 0x0000BEEF};
  for (uint32_t value : values) {
    for (int digits = 1; digits <= 9; ++digits) {
      char expected[16];
      std::snprintf(expected, sizeof expected, "%.*X", digits > 8 ? 8 : digits, value);
      char d[8];
      const int n = formatHex(value, digits, d);
      EXPECT_EQ(std::string(d, size_t(n)), expected) << std::hex << value << " " << std::dec << digits;
      EXPECT_EQ(hexDigitCount(value, digits), n) << std::hex << value << " " << std::dec << digits;
    }
  }
}

}  // namespace
}  // namespace ryx

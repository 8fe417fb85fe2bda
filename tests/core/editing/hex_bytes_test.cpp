/*
 * Checks that parseHexBytes reads hex digit pairs with blanks anywhere, even inside a pair, and
 * fails on empty text, an odd digit count, a 0x prefix, commas or non-hex letters.
 */
#include "core/editing/hex_bytes.h"

#include <gtest/gtest.h>

namespace ryx {
namespace {

TEST(HexBytes, DigitPairsWithBlanksAnywhere) {
  const struct {
    const char* text;
    bool ok;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"B8 01 00 00 00", true, {0xB8, 0x01, 0x00, 0x00, 0x00}},
      {"b801", true, {0xB8, 0x01}},
      {" 9 0\tc3 ", true, {0x90, 0xC3}},
      {"", false, {}},
      {"   ", false, {}},
      {"B8 0", false, {}},
      {"0xB8", false, {}},
      {"B8,01", false, {}},
      {"GG", false, {}},
  };
  for (const auto& c : cases) {
    // out starts with 0xFF, so the checks show that a success replaces it rather than appending
    // and that a failure leaves it empty.
    std::vector<uint8_t> out{0xFF};
    EXPECT_EQ(parseHexBytes(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace ryx

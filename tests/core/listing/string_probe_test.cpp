// How long a string at a position is, for both widths and the line-to-line state.
#include <gtest/gtest.h>

#include <string>

#include "core/listing/string_probe.h"

namespace ryx {
namespace {

// One probe case holds the bytes, their width, the state carried over from the line before, and
// the minimum character count a fresh string needs. The expected result is a length in bytes for
// Byte width or in 16-bit units for Utf16, and 0 means no string.
struct ProbeCase {
  const char* name;
  std::string bytes;
  StringWidth width;
  uint8_t state;
  uint32_t minLength;
  uint32_t length;
};

TEST(StringProbeTest, Lengths) {
  const std::string s40(40, 'x');
  // The cases show the rules. The terminator is counted but any other ending byte is not. State 2
  // continues a byte string and state 1 a UTF-16 one, each needing only one character. A fresh
  // string of 40 characters is reported as 32.
  const ProbeCase cases[] = {
      {"terminator belongs to the string", std::string("Hello\0", 6), StringWidth::Byte, 0, 4, 6},
      {"a non-string byte ends it outside", "Hello\x01", StringWidth::Byte, 0, 4, 5},
      {"the file's end ends it", "Hello", StringWidth::Byte, 0, 4, 5},
      {"below the minimum", std::string("abc\0", 4), StringWidth::Byte, 0, 4, 0},
      {"continued: one character is enough", std::string("a\0", 2), StringWidth::Byte, 2, 4, 2},
      {"the UTF-16 state does not continue a byte string", std::string("a\0", 2), StringWidth::Byte, 1, 4, 0},
      {"at most 32 characters", s40, StringWidth::Byte, 0, 4, 32},
      {"32 characters and a terminator", std::string(32, 'x') + std::string("\0", 1), StringWidth::Byte, 0, 4, 33},
      {"tab, line feed, return and German letters count", "\t\n\r\xC4\xD6\xDC\xE4\xF6\xFC\xDF", StringWidth::Byte, 0, 4, 10},
      {"other high bytes do not", "abc\xE9", StringWidth::Byte, 0, 4, 0},
      {"a minimum of 0 still needs a character", std::string("\0", 1), StringWidth::Byte, 0, 0, 0},
      {"UTF-16 with terminator, in units", std::string("a\0b\0c\0d\0\0\0", 10), StringWidth::Utf16, 0, 4, 5},
      {"UTF-16 needs zero high bytes", std::string("a\0b\x01" "c\0d\0", 8), StringWidth::Utf16, 0, 4, 0},
      {"UTF-16 continued", std::string("a\0", 2), StringWidth::Utf16, 1, 4, 1},
      {"a half unit at the file's end is no character", std::string("a\0b\0c\0d", 7), StringWidth::Utf16, 0, 4, 0},
  };
  for (const ProbeCase& c : cases) {
    // The end pointer is taken from the string's size, so zero bytes built with the length
    // constructors stay inside the probed range.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_EQ(isStringAt(c.width, p, p + c.bytes.size(), c.state, c.minLength), c.length) << c.name;
  }
}

}  // namespace
}  // namespace ryx

// Recognises text strings inside code: what counts as a string character, and
// how long a string starting at a position is.
#pragma once
#include <cstdint>

namespace ryx {

// Where the previous listing line ended, carried from line to line.
enum StringState : uint8_t {
  kOutsideString = 0,
  kInsideUtf16String = 1,
  kInsideByteString = 2
};

enum class StringWidth { Byte, Utf16 };

// Printable ASCII, tab, line feed, carriage return and the German letters
// of code page 1252.
bool isStringChar(uint8_t byte);

// Length of the string at `pos` (bytes, or UTF-16 units), including its zero
// terminator when one ends it; 0 when there is no string. At most 32
// characters are counted. A string continued from the previous line (state 2
// for bytes, 1 for UTF-16) needs one character, a new one `minLength`.
uint32_t isStringAt(StringWidth width, const uint8_t* pos, const uint8_t* end, uint8_t state,
                    uint32_t minLength);

}  // namespace ryx

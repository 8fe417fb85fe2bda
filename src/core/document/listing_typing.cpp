/*
 * Turns one typed key at the editing cursor into the byte to write and where the cursor goes after
 * it. The function writes nothing itself, and a result with write false means the key is ignored.
 */
#include "core/document/listing_typing.h"

namespace ryx {
namespace {

int hexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TTypedByte typedByte(const TViewState& v, uint8_t character, uint8_t current) {
  TTypedByte t;
  // Without a cursor, or with the cursor past the file's end, nothing is written.
  if (v.CursorState == 0 || v.CursorOffset >= v.FileSize) return t;
  const bool lastByte = v.CursorOffset + 1 >= v.FileSize;
  t.offset = v.CursorOffset;
  if (v.CursorState == 2) {
    // CursorState 2 types raw characters: any byte but Backspace and Tab is written, and the
    // cursor moves one byte on, staying on the last byte.
    if (character == '\b' || character == '\t') return t;
    t.write = true;
    t.value = character;
    t.nextOffset = lastByte ? v.CursorOffset : v.CursorOffset + 1;
    return t;
  }
  const int digit = hexDigit(character);
  if (digit < 0) return t;
  t.write = true;
  if (!v.CursorLowNibble) {
    // The high digit keeps the low half, so current 0x3C with '7' gives 0x7C. The cursor stays on
    // the byte for its low digit.
    t.value = uint8_t(digit << 4 | (current & 0x0F));
    t.nextOffset = v.CursorOffset;
    t.nextLowNibble = 1;
  } else {
    // The low digit keeps the high half, and nextLowNibble stays 0, so the next byte starts on its
    // high digit.
    t.value = uint8_t((current & 0xF0) | digit);
    // The last byte keeps the cursor, ready for its high digit again.
    t.nextOffset = lastByte ? v.CursorOffset : v.CursorOffset + 1;
  }
  return t;
}

}  // namespace ryx

// Where the editing cursor stands on a painted row: the hex dump's digit and
// character columns of a byte, and the code row's byte column, which shows
// at most ten bytes and, for a longer line, scrolls to keep the cursor byte
// in sight with "+" marking the bytes it hides. Also the texts the hovered
// reference numbers are redrawn with.
#pragma once
#include <cstdint>
#include <string>

#include "core/listing/hot_spot.h"
#include "core/listing/listing_view.h"
#include "core/settings/settings.h"

namespace ryx {

// Character columns of byte i of a hex-dump row.
struct THexCursorColumns {
  uint32_t digits = 0;     // the first of its two hex digits
  uint32_t character = 0;  // in the character column
};
THexCursorColumns hexCursorColumns(uint32_t byteIndex);

constexpr uint32_t kByteColumnStart = 10;
constexpr uint32_t kByteColumnWidth = 21;  // ten bytes and the "+"

struct TCursorByteColumn {
  char text[kByteColumnWidth + 1] = {};  // drawn from kByteColumnStart
  uint32_t cursorColumn = 0;             // the cursor's digit
  bool scrolled = false;                 // the column differs from the painted one
};

// The byte column of the code line [lineStart, lineEnd) holding `cursor`;
// `image` is the file's bytes.
TCursorByteColumn cursorByteColumn(const uint8_t* image, uint32_t lineStart, uint32_t lineEnd, uint32_t cursor,
                                   bool lowNibble);

// The four bytes from `offset` as a little-endian number; bytes past the end
// of the file count as 0.
uint32_t cursorValue(const uint8_t* image, uint32_t fileSize, uint32_t offset);

// A reference number as painted: far references as selector:offset, 16-bit
// code's as four digits (not the incoming-reference sources, nor memory
// references shown as memory addresses), all others as eight.
std::string hotSpotNumberText(const HotSpot& spot, bool code16, bool memoryAddresses);
// The colour a reference number is painted in.
uint32_t hotSpotColour(const HotSpot& spot, const TColors& colors);

}  // namespace ryx

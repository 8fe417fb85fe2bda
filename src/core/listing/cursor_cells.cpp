/*
 * Finds where the cursor's byte appears on a painted row, rebuilds the code row's byte column
 * around the cursor, reads the value under the cursor and formats or colours a hovered reference
 * number.
 */
#include "core/listing/cursor_cells.h"

#include <algorithm>
#include <cstdio>

namespace ryx {
namespace {

// Scrolled, a "+" takes the first cell and nine bytes follow.
constexpr uint32_t kScrolledBytes = 9;
// Below this byte index the column is not scrolled; from this index on, the cursor byte sits in
// the fifth of the nine visible slots.
constexpr uint32_t kScrollFromIndex = 5;
constexpr uint32_t kCharacterColumn = 52;

void putHex(char* at, uint8_t b) {
  static const char digits[] = "0123456789ABCDEF";
  at[0] = digits[b >> 4];
  at[1] = digits[b & 15];
}

}  // namespace

THexCursorColumns hexCursorColumns(uint32_t byteIndex) {
  // Pairs take five columns: an even byte starts one column into its pair, after the separator,
  // and an odd byte starts three columns in. Byte 3 gives 10 + 5 + 3 = 18 and character column 55.
  return {kByteColumnStart + byteIndex / 2 * 5 + (byteIndex % 2 ? 3 : 1), kCharacterColumn + byteIndex};
}

TCursorByteColumn cursorByteColumn(const uint8_t* image, uint32_t lineStart, uint32_t lineEnd, uint32_t cursor,
                                   bool lowNibble) {
  TCursorByteColumn c;
  std::fill(c.text, c.text + kByteColumnWidth, ' ');
  const uint32_t count = lineEnd > lineStart ? lineEnd - lineStart : 0;
  const uint32_t index = cursor - lineStart;
  // A line of at most ten bytes, or a cursor on one of the first five, shows the line's head
  // unscrolled, with '+' after it when bytes are hidden.
  if (count <= kCodeByteColumns || index < kScrollFromIndex) {
    const uint32_t shown = std::min(count, kCodeByteColumns);
    for (uint32_t i = 0; i < shown; ++i) putHex(c.text + 2 * i, image[lineStart + i]);
    if (count > kCodeByteColumns) c.text[2 * kCodeByteColumns] = '+';
    c.cursorColumn = kByteColumnStart + 2 * index + (lowNibble ? 1 : 0);
    return c;
  }
  // This is clamped so the nine bytes stop at the line's end: a 14-byte line with the cursor on
  // byte 12 starts at min(8, 5) = 5.
  const uint32_t first = std::min(index - (kScrollFromIndex - 1), count - kScrolledBytes);
  c.scrolled = true;
  c.text[0] = '+';
  for (uint32_t j = 0; j < kScrolledBytes; ++j) putHex(c.text + 1 + 2 * j, image[lineStart + first + j]);
  if (first + kScrolledBytes < count) c.text[1 + 2 * kScrolledBytes] = '+';
  c.cursorColumn = kByteColumnStart + 1 + 2 * (index - first) + (lowNibble ? 1 : 0);
  return c;
}

uint32_t cursorValue(const uint8_t* image, uint32_t fileSize, uint32_t offset) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < 4; ++i)
    if (offset < fileSize && fileSize - offset > i) value |= uint32_t(image[offset + i]) << (8 * i);
  return value;
}

std::string hotSpotNumberText(const HotSpot& spot, bool code16, bool memoryAddresses) {
  char text[16];
  if (spot.kind == kHotSpotFarCall || spot.kind == kHotSpotFarJump)
    std::snprintf(text, sizeof text, "%.4X:%.4X", spot.shown >> 16, spot.shown & 0xFFFF);
  else if (code16 && spot.kind != kHotSpotIncoming && !(spot.kind == kHotSpotMemory && memoryAddresses))
    std::snprintf(text, sizeof text, "%.4X", spot.shown);
  else
    std::snprintf(text, sizeof text, "%.8X", spot.shown);
  return text;
}

uint32_t hotSpotColour(const HotSpot& spot, const TColors& colors) {
  switch (spot.kind) {
    case kHotSpotMemory: return colors.Memory_ref;
    case kHotSpotCall:
    case kHotSpotFarCall: return colors.Call_ref;
    case kHotSpotJump:
    case kHotSpotFarJump: return colors.Jump_ref;
    case kHotSpotIncoming: return colors.PRef_ref;
  }
  return colors.Text;
}

}  // namespace ryx

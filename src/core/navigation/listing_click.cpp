/*
 * Maps a mouse point in the listing to a row, its line's start and end offsets, and an area: the
 * address column, a byte with its nibble, the hex view's character column, the mnemonic or
 * elsewhere. classifyClick finds the row from lineOffsets, then hands hex-mode clicks to hexClick
 * and disassembly clicks to codeByteClick.
 */
#include "core/navigation/listing_click.h"

namespace ryx {
namespace {

// Listing columns, in characters from the left edge.
constexpr int32_t kAddressFirst = 1, kAddressEnd = 9;
constexpr int32_t kBytesFirst = 10, kBytesEnd = 30;
constexpr int32_t kMnemonicFirst = 31, kMnemonicEnd = 36;
constexpr int32_t kHexCharsFirst = 52, kHexCharsEnd = 68;
// A line this long shows only the part of its bytes around the cursor.
constexpr uint32_t kLongLine = 11;

void hexClick(const TViewState& v, const TClickPoint& p, TClickHit& hit) {
  const int32_t cw = p.charWidth;
  // Hex rows hold 16 bytes each, so row 2 below TopOffset 0x100 starts at 0x120.
  const uint32_t rowStart = v.TopOffset + 16 * hit.row;
  for (int32_t g = 0; g < 8; ++g) {
    // Each of the eight groups spans five characters and holds two bytes. Group g's first byte
    // starts at column 5g + 11 and its second at 5g + 13. For g = 1, a click at column 18 hits
    // byte 3 of the row, high nibble.
    if (p.x < (5 * g + 11) * cw || p.x > (5 * g + 15) * cw) continue;
    const bool second = p.x >= (5 * g + 13) * cw;
    const int32_t firstDigit = second ? 5 * g + 13 : 5 * g + 11;
    hit.area = ClickArea::Byte;
    hit.offset = rowStart + uint32_t(2 * g + (second ? 1 : 0));
    hit.lowNibble = p.x >= (firstDigit + 1) * cw;
    return;
  }
  if (p.x >= kHexCharsFirst * cw && p.x < kHexCharsEnd * cw) {
    hit.area = ClickArea::Characters;
    hit.offset = rowStart + uint32_t((p.x - kHexCharsFirst * cw) / cw);
    return;
  }
  hit.area = ClickArea::Elsewhere;
}

// The disassembly view's byte column; false when the click lies outside it.
bool codeByteClick(const TViewState& v, int32_t c, uint32_t cursorLine, TClickHit& hit) {
  const uint32_t n = hit.lineEnd - hit.lineStart;
  // A long line whose cursor lies at least five bytes into it shows a window of bytes around the
  // cursor instead of its first bytes.
  const bool showsCursorPart = v.CursorState != 0 && cursorLine == hit.lineStart && n >= kLongLine &&
                               v.CursorOffset >= hit.lineStart + 5 && v.CursorOffset < hit.lineEnd;
  if (!showsCursorPart) {
    // Each byte takes two characters. Column 14 on a 4-byte line hits its third byte (lineStart +
    // 2), high nibble, and columns past the line's 2n digits miss.
    if (c < kBytesFirst || c >= kBytesEnd || c >= int32_t(2 * n) + kBytesFirst) return false;
    hit.offset = hit.lineStart + uint32_t((c - kBytesFirst) / 2);
    hit.lowNibble = (c - kBytesFirst) % 2 == 1;
    return true;
  }
  if (c < 11 || c >= 29) return false;
  if (v.CursorOffset + 5 < hit.lineEnd)
    hit.offset = v.CursorOffset + uint32_t(c < 19 ? (c - 20) / 2 : (c - 19) / 2);
  else
    hit.offset = hit.lineEnd - 9 + uint32_t((c - 11) / 2);
  hit.lowNibble = (c - 11) % 2 == 1;
  return true;
}

}  // namespace

TClickHit classifyClick(const TViewState& view, const std::vector<uint32_t>& lineOffsets, uint32_t lineSlots,
                        const TClickPoint& p, uint32_t cursorLine) {
  TClickHit hit;
  if (p.y < 0 || p.x < 0 || p.lineHeight <= 0 || p.charWidth <= 0) return hit;
  const uint32_t row = uint32_t(p.y / p.lineHeight);
  // lineOffsets holds one more start than there are rows, so the last slot only ends the row
  // before it and is never itself a row.
  if (lineSlots < 2 || lineOffsets.size() < lineSlots || row >= lineSlots - 1) return hit;
  hit.row = row;
  hit.lineStart = lineOffsets[row];
  hit.lineEnd = lineOffsets[row + 1];
  const int32_t c = p.x / p.charWidth;
  if (p.x >= kAddressFirst * p.charWidth && p.x < kAddressEnd * p.charWidth) {
    hit.area = ClickArea::AddressColumn;
    return hit;
  }
  if (view.HexMode) {
    hexClick(view, p, hit);
    return hit;
  }
  // Guards the unsigned subtraction in codeByteClick against a line whose end lies before its
  // start.
  if (hit.lineEnd >= hit.lineStart && codeByteClick(view, c, cursorLine, hit)) {
    hit.area = ClickArea::Byte;
    return hit;
  }
  hit.area = c >= kMnemonicFirst && c < kMnemonicEnd ? ClickArea::Mnemonic : ClickArea::Elsewhere;
  return hit;
}

int32_t hotSpotAt(const HotSpot* spots, uint32_t count, int32_t x, int32_t y, int32_t lineHeight) {
  for (uint32_t i = 0; i < count; ++i) {
    const HotSpot& h = spots[i];
    // Returns the first spot whose box holds the point; the box's height is the line height passed
    // in, not one stored with the spot.
    if (h.x <= x && x < h.x + h.width && h.y <= y && y < h.y + lineHeight) return int32_t(i);
  }
  return -1;
}

}  // namespace ryx

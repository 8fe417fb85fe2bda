// Where the cursor is drawn and how hovered reference numbers are redrawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/listing/cursor_cells.h"
#include "core/navigation/listing_click.h"

namespace ryx {
namespace {

// The digits column is 11 + 2*byte + byte/2 and the character column is 52 + byte. For example,
// byte 8 gives 11 + 16 + 4 = 31 and 60.
TEST(CursorCells, HexCursorColumnsMatchTheDumpsLayout) {
  // " 0011 2233-4455 ...": pairs of bytes take five columns from column 10.
  struct Case { uint32_t byte, digits, character; };
  const Case cases[] = {{0, 11, 52}, {1, 13, 53}, {2, 16, 54}, {8, 31, 60}, {15, 48, 67}};
  for (const Case& c : cases) {
    const THexCursorColumns col = hexCursorColumns(c.byte);
    EXPECT_EQ(col.digits, c.digits) << c.byte;
    EXPECT_EQ(col.character, c.character) << c.byte;
  }
}

// Ten bytes fit in twenty columns. A longer instruction shows '+' at the right, and once the
// cursor passes byte 4 it scrolls. The window then shows '+' and nine bytes from min(cursor - 4,
// length - 9), with a trailing '+' only if more bytes follow. The cursor column is 10 + 2*slot,
// plus 1 for the low digit. For example, length 15 and cursor 12 start at byte 6, so byte 12 sits
// at 11 + 12 = 23.
TEST(CursorCells, LongLinesScrollTheByteColumnToTheCursor) {
  std::vector<uint8_t> bytes;
  for (uint8_t i = 0; i < 15; ++i) bytes.push_back(uint8_t(0xA0 + i));
  struct Case { uint32_t length, cursor; bool low; const char* text; uint32_t column; };
  const Case cases[] = {
      {3, 0, false, "A0A1A2               ", 10},
      {3, 2, true, "A0A1A2               ", 15},
      {10, 9, true, "A0A1A2A3A4A5A6A7A8A9 ", 29},
      {15, 4, false, "A0A1A2A3A4A5A6A7A8A9+", 18},
      {15, 5, false, "+A1A2A3A4A5A6A7A8A9+ ", 19},
      {15, 5, true, "+A1A2A3A4A5A6A7A8A9+ ", 20},
      {15, 8, false, "+A4A5A6A7A8A9AAABAC+ ", 19},
      {15, 12, false, "+A6A7A8A9AAABACADAE  ", 23},
      {15, 14, true, "+A6A7A8A9AAABACADAE  ", 28},
  };
  for (const Case& c : cases) {
    const TCursorByteColumn col = cursorByteColumn(bytes.data(), 0, c.length, c.cursor, c.low);
    EXPECT_EQ(std::string(col.text), c.text) << c.length << " " << c.cursor;
    EXPECT_EQ(col.cursorColumn, c.column) << c.length << " " << c.cursor;
    EXPECT_EQ(col.scrolled, c.text[0] == '+') << c.length << " " << c.cursor;
  }
}

// Reads a little-endian dword at the offset. Bytes at or past the given size count as 0, so offset
// 3 of size 5 gives 0x0000AA12.
TEST(CursorCells, CursorValueReadsFourBytesWithinTheFile) {
  const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(cursorValue(bytes, 5, 0), 0x12345678u);
  EXPECT_EQ(cursorValue(bytes, 5, 3), 0x0000AA12u);
  EXPECT_EQ(cursorValue(bytes, 4, 3), 0x00000012u);
  EXPECT_EQ(cursorValue(bytes, 4, 4), 0u);
}

// With a line height of 15, spot 0 covers x 80 to 143 and y 0 to 14. Where spots overlap, as at
// (120,20), the first in the array wins. A count of zero always gives -1.
TEST(CursorCells, HoverFindsTheFirstNumberUnderTheMouse) {
  HotSpot spots[3];
  spots[0] = {0, 0, 0, 80, 0, 64, kHotSpotCall};
  spots[1] = {0, 0, 0, 80, 15, 64, kHotSpotJump};
  spots[2] = {0, 0, 0, 100, 15, 64, kHotSpotMemory};  // overlaps the second
  struct Case { int32_t x, y, spot; };
  const Case cases[] = {{80, 0, 0}, {143, 14, 0}, {144, 14, -1}, {79, 5, -1}, {80, 15, 1},
                        {120, 20, 1}, {150, 29, 2}, {150, 30, -1}, {-1, -1, -1}};
  for (const Case& c : cases) EXPECT_EQ(hotSpotAt(spots, 3, c.x, c.y, 15), c.spot) << c.x << "," << c.y;
  EXPECT_EQ(hotSpotAt(spots, 0, 80, 0, 15), -1);
}

// Far kinds print segment:offset. With 16-bit code, jump and memory numbers print four digits
// unless the memory flag is set, while incoming numbers always print eight.
TEST(CursorCells, HotSpotNumbersAreRedrawnAsPainted) {
  struct Case { uint16_t kind; uint32_t shown; bool code16, memory; const char* text; };
  const Case cases[] = {
      {kHotSpotCall, 0x401000, false, true, "00401000"},
      {kHotSpotFarJump, 0x12340056, true, false, "1234:0056"},
      {kHotSpotFarCall, 0x00010002, false, false, "0001:0002"},
      {kHotSpotJump, 0x0123, true, false, "0123"},
      {kHotSpotIncoming, 0x0123, true, false, "00000123"},
      {kHotSpotMemory, 0x0123, true, false, "0123"},
      {kHotSpotMemory, 0x0123, true, true, "00000123"},
  };
  for (const Case& c : cases) {
    HotSpot s;
    s.kind = c.kind;
    s.shown = c.shown;
    EXPECT_EQ(hotSpotNumberText(s, c.code16, c.memory), c.text) << c.kind;
  }
  // Each reference kind has its own colour, and an unknown kind such as 0x55 falls back to the
  // text colour.
  TColors colors;
  struct Colour { uint16_t kind; uint32_t rgb; };
  const Colour colours[] = {{kHotSpotMemory, colors.Memory_ref}, {kHotSpotCall, colors.Call_ref},
                            {kHotSpotFarCall, colors.Call_ref},  {kHotSpotJump, colors.Jump_ref},
                            {kHotSpotFarJump, colors.Jump_ref},  {kHotSpotIncoming, colors.PRef_ref},
                            {0x55, colors.Text}};
  for (const Colour& c : colours) {
    HotSpot s;
    s.kind = c.kind;
    EXPECT_EQ(hotSpotColour(s, colors), c.rgb) << c.kind;
  }
}

}  // namespace
}  // namespace ryx

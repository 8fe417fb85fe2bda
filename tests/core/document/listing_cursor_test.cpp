// The editing cursor's arrow-key moves in the hex dump and the disassembly,
// and what typing over it writes.
#include <gtest/gtest.h>

#include "../listing/listing_fixture.h"
#include "core/document/listing_cursor.h"
#include "core/document/listing_typing.h"
#include "core/listing/line_stepping.h"

namespace ryx::test {
namespace {

struct CursorAt {
  uint32_t offset, low, top;
};

TEST(ListingCursor, HexCursorMovesByDigitByteAndRowAndScrollsAtTheEdges) {
  // 0x100 bytes, four rows (0x40 bytes) shown.
  struct Case { uint32_t state; CursorAt from; CursorKey key; CursorAt to; bool topMoved; };
  const Case cases[] = {
      {1, {5, 1, 0}, CursorKey::Left, {5, 0, 0}, false},
      {1, {5, 0, 0}, CursorKey::Left, {4, 1, 0}, false},
      {1, {5, 0, 0}, CursorKey::Right, {5, 1, 0}, false},
      {1, {5, 1, 0}, CursorKey::Right, {6, 0, 0}, false},
      {2, {5, 0, 0}, CursorKey::Left, {4, 0, 0}, false},
      {2, {5, 0, 0}, CursorKey::Right, {6, 0, 0}, false},
      {1, {0, 0, 0}, CursorKey::Left, {0, 0, 0}, false},
      {1, {0xFF, 1, 0xC0}, CursorKey::Right, {0xFF, 1, 0xC0}, false},
      {2, {0xFF, 0, 0xC0}, CursorKey::Right, {0xFF, 0, 0xC0}, false},
      // Across rows, scrolling one row where the cursor leaves the view.
      {1, {0x0F, 1, 0}, CursorKey::Right, {0x10, 0, 0}, false},
      {1, {0x3F, 1, 0}, CursorKey::Right, {0x40, 0, 0x10}, true},
      {1, {0x10, 0, 0x10}, CursorKey::Left, {0x0F, 1, 0}, true},
      {1, {0x35, 0, 0}, CursorKey::Down, {0x45, 0, 0x10}, true},
      {1, {0x15, 1, 0x10}, CursorKey::Up, {0x05, 1, 0}, true},
      // Up and Down stay in the file.
      {1, {5, 0, 0}, CursorKey::Up, {5, 0, 0}, false},
      {1, {0xF5, 0, 0xC0}, CursorKey::Down, {0xF5, 0, 0xC0}, false},
      // A cursor far outside the view brings the view to it, half a window up.
      {1, {0x80, 0, 0}, CursorKey::Down, {0x90, 0, 0x70}, true},
      {2, {0x10, 0, 0x80}, CursorKey::Up, {0x00, 0, 0}, true},
  };
  ListingImage img(std::vector<uint8_t>(0x100, 0x90));
  for (const Case& c : cases) {
    TViewState v;
    v.HexMode = 1;
    v.FileSize = 0x100;
    v.CursorState = c.state;
    v.CursorOffset = c.from.offset;
    v.CursorLowNibble = c.from.low;
    v.TopOffset = c.from.top;
    TScrollContext scroll;
    scroll.wholeLines = 4;
    scroll.src = &img.src;
    SCOPED_TRACE(testing::Message() << "state " << c.state << " from " << c.from.offset << " key " << int(c.key));
    EXPECT_EQ(moveHexCursor(v, c.key, scroll), c.topMoved);
    EXPECT_EQ(v.CursorOffset, c.to.offset);
    EXPECT_EQ(v.CursorLowNibble, c.to.low);
    EXPECT_EQ(v.TopOffset, c.to.top);
  }
}

// nop / mov eax,1 repeated: lines start at 0, 1, 6, 7, 12, 13, ...
std::vector<uint8_t> codeBytes() {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 16; ++i) bytes.insert(bytes.end(), {0x90, 0xB8, 0x01, 0x00, 0x00, 0x00});
  return bytes;
}

// The listing painted one row per line: four rows and where they end.
struct CodeScreen {
  explicit CodeScreen(const ListingImage& img, uint32_t top) {
    offsets.push_back(top);
    for (int i = 0; i < 4; ++i) offsets.push_back(nextLine(img.src, TLineFormat(), offsets.back(), 1));
  }
  std::vector<uint32_t> offsets;
};

TEST(ListingCursor, CodeCursorFollowsTheLines) {
  struct Case { CursorAt from; CursorKey key; CursorAt to; uint32_t lineStart; };
  const Case cases[] = {
      // Sideways by digit, over line ends, scrolling at the view's edges.
      {{1, 0, 0}, CursorKey::Right, {1, 1, 0}, 1},
      {{1, 1, 0}, CursorKey::Right, {2, 0, 0}, 1},
      {{5, 1, 0}, CursorKey::Right, {6, 0, 0}, 6},
      {{11, 1, 0}, CursorKey::Right, {12, 0, 1}, 12},
      {{1, 0, 0}, CursorKey::Left, {0, 1, 0}, 0},
      {{0, 0, 0}, CursorKey::Left, {0, 0, 0}, 0},
      {{1, 0, 1}, CursorKey::Left, {0, 1, 0}, 0},
      // Up and Down keep the byte index; a shorter line takes its last byte.
      {{3, 0, 0}, CursorKey::Up, {0, 1, 0}, 0},
      {{6, 0, 0}, CursorKey::Up, {1, 0, 0}, 1},
      {{9, 0, 7}, CursorKey::Up, {6, 1, 6}, 6},
      {{0, 0, 0}, CursorKey::Up, {0, 0, 0}, 0},
      {{0, 0, 0}, CursorKey::Down, {1, 0, 0}, 1},
      {{2, 1, 0}, CursorKey::Down, {6, 1, 0}, 6},
      // On the last two rows Down scrolls.
      {{6, 0, 0}, CursorKey::Down, {7, 0, 1}, 7},
      {{9, 0, 0}, CursorKey::Down, {12, 1, 1}, 12},
      // Outside the view the line start steps by itself and the view follows.
      {{30, 0, 0}, CursorKey::Down, {31, 0, 30}, 31},
      {{33, 1, 0}, CursorKey::Up, {32, 1, 31}, 30},
      {{40, 0, 0}, CursorKey::Right, {40, 1, 37}, 37},
  };
  ListingImage img(codeBytes());
  for (const Case& c : cases) {
    CodeScreen screen(img, c.from.top);
    TViewState v;
    v.FileSize = img.src.fileSize;
    v.CursorState = 1;
    v.CursorOffset = c.from.offset;
    v.CursorLowNibble = c.from.low;
    v.TopOffset = c.from.top;
    v.CursorLineStart = c.from.offset >= 30 ? (c.from.offset / 6) * 6 + (c.from.offset % 6 ? 1 : 0) : 0;
    TCodeCursorContext ctx;
    ctx.scroll.wholeLines = 4;
    ctx.scroll.src = &img.src;
    ctx.lineOffsets = screen.offsets.data();
    ctx.lineSlots = uint32_t(screen.offsets.size());
    ctx.rowsToNextLine = [](uint32_t) { return 1u; };
    ctx.viewEnd = [&](uint32_t top) { return nextLine(img.src, TLineFormat(), top, 4); };
    SCOPED_TRACE(testing::Message() << "from " << c.from.offset << " key " << int(c.key));
    EXPECT_EQ(moveCodeCursor(v, c.key, ctx), c.from.top != c.to.top);
    EXPECT_EQ(v.CursorOffset, c.to.offset);
    EXPECT_EQ(v.CursorLowNibble, c.to.low);
    EXPECT_EQ(v.TopOffset, c.to.top);
    EXPECT_EQ(v.CursorLineStart, c.lineStart);
  }
}

TEST(ListingCursor, DownOnTheLastRowsScrollsPastTheRowsTheNextLineNeeds) {
  ListingImage img(codeBytes());
  CodeScreen screen(img, 0);
  TViewState v;
  v.FileSize = img.src.fileSize;
  v.CursorState = 1;
  v.CursorOffset = 7;
  TCodeCursorContext ctx;
  ctx.scroll.wholeLines = 4;
  ctx.scroll.src = &img.src;
  ctx.lineOffsets = screen.offsets.data();
  ctx.lineSlots = uint32_t(screen.offsets.size());
  ctx.rowsToNextLine = [](uint32_t line) { return line == 7 ? 3u : 1u; };
  moveCodeCursor(v, CursorKey::Down, ctx);
  EXPECT_EQ(v.CursorOffset, 12u);
  EXPECT_EQ(v.TopOffset, 7u);  // three lines down from 0
}

TEST(ListingCursor, CursorRowIsTheCodeRowOfItsLine) {
  // Two marker rows of line 0x10 before its code row; the view ends at 0x20.
  const uint32_t offsets[] = {0x08, 0x10, 0x10, 0x10, 0x18, 0x20};
  struct Case { uint32_t offset; int32_t row; };
  const Case cases[] = {{0x07, -1}, {0x08, 0}, {0x0F, 0}, {0x10, 3}, {0x17, 3}, {0x1F, 4}, {0x20, -1}};
  for (const Case& c : cases) EXPECT_EQ(cursorRow(offsets, 6, c.offset), c.row) << c.offset;
  EXPECT_EQ(cursorRow(offsets, 1, 0x08), -1);
}

TEST(ListingTyping, DigitsFillTheHighThenTheLowHalfAndCharactersTheByte) {
  struct Case { uint32_t state, offset, low; uint8_t ch, current; bool write; uint8_t value; uint32_t nextOffset, nextLow; };
  const Case cases[] = {
      {1, 5, 0, '4', 0x00, true, 0x40, 5, 1},
      {1, 5, 1, '1', 0x40, true, 0x41, 6, 0},
      {1, 5, 0, 'a', 0x3C, true, 0xAC, 5, 1},
      {1, 5, 1, 'F', 0x3C, true, 0x3F, 6, 0},
      {1, 0xFF, 1, '7', 0x00, true, 0x07, 0xFF, 0},  // the last byte keeps the cursor
      {1, 5, 0, 'g', 0x00, false, 0, 0, 0},
      {1, 5, 0, ' ', 0x00, false, 0, 0, 0},
      {2, 5, 0, 'g', 0x00, true, 'g', 6, 0},
      {2, 5, 0, ' ', 0x11, true, ' ', 6, 0},
      {2, 0xFF, 0, 'x', 0x00, true, 'x', 0xFF, 0},
      {2, 5, 0, '\b', 0x00, false, 0, 0, 0},
      {2, 5, 0, '\t', 0x00, false, 0, 0, 0},
      {0, 5, 0, '4', 0x00, false, 0, 0, 0},
      {1, 0x100, 0, '4', 0x00, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TViewState v;
    v.FileSize = 0x100;
    v.CursorState = c.state;
    v.CursorOffset = c.offset;
    v.CursorLowNibble = c.low;
    const TTypedByte t = typedByte(v, c.ch, c.current);
    SCOPED_TRACE(testing::Message() << "state " << c.state << " char " << int(c.ch));
    EXPECT_EQ(t.write, c.write);
    if (!t.write) continue;
    EXPECT_EQ(t.offset, c.offset);
    EXPECT_EQ(t.value, c.value);
    EXPECT_EQ(t.nextOffset, c.nextOffset);
    EXPECT_EQ(t.nextLowNibble, c.nextLow);
  }
}

}  // namespace
}  // namespace ryx::test

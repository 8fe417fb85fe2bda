// The dump window's model: its lines around the mark, its moves by
// instruction, row and byte, the scroll range, the wheel and where it opens.
#include <gtest/gtest.h>

#include "../listing/listing_fixture.h"
#include "core/dump/dump_view.h"

namespace ryx::test {
namespace {

// mov eax,1 (5) | nop | push ebp; mov ebp,esp (1+2) | ret | 7 x nop, then zeros.
std::vector<uint8_t> codeBytes(uint32_t size) {
  // Zero-filled, so every byte from index 17 on is 00, and the small images (8, 12, 16, 20 bytes)
  // get only a prefix of the pattern.
  std::vector<uint8_t> b(size, 0);
  const uint8_t code[] = {0xB8, 0x01, 0x00, 0x00, 0x00, 0x90, 0x55, 0x89, 0xE5, 0xC3};
  // Indexes below sizeof code copy the table and indexes 10 to 16 get 0x90; the size test stops
  // early for short images, e.g. size 8 fills only b[0] to b[7].
  for (uint32_t i = 0; i < size && i < 17; ++i) b[i] = i < sizeof code ? code[i] : 0x90;
  return b;
}

TLineFormat codeFormat() { return TLineFormat{}; }

// Reduces a page to each line's start offset, so a case can state its whole layout as one vector.
std::vector<uint32_t> offsetsOf(const TDumpPage& page) {
  std::vector<uint32_t> o;
  for (const TDumpLine& l : page.lines) o.push_back(l.offset);
  return o;
}

TEST(DumpViewTest, CodeLinesFollowInstructions) {
  ListingImage img(codeBytes(64));
  // The fields, in the order the cases below use them: top offset, mark offset, hex mode, memory
  // addresses, rows. Here the view is in code mode with the mark at 5 and four rows.
  TDumpView v{0, 5, false, false, 4};
  const TDumpPage page = dumpPage(v, img.src, codeFormat());
  EXPECT_EQ(offsetsOf(page), (std::vector<uint32_t>{0, 5, 6, 7}));
  EXPECT_FALSE(page.lines[0].marked);
  EXPECT_TRUE(page.lines[1].marked);
  // secondOffset is where the second line starts; endOffset is one past the last shown line, here
  // the two-byte instruction at 7, so 7 + 2 = 9.
  EXPECT_EQ(page.secondOffset, 5u);
  EXPECT_EQ(page.endOffset, 9u);
  EXPECT_NE(std::string(page.lines[0].text).find("mov"), std::string::npos);
  // visible() drops the markup, so this only asks that the measured width is within ten columns of
  // the first line's plain text.
  EXPECT_GE(page.widestColumns, visible(page.lines[0].text).size() - 10) << "markup takes no column";
}

TEST(DumpViewTest, BytesBeforeAMarkInsideAnInstructionFormADbLine) {
  ListingImage img(codeBytes(64));
  struct {
    const char* name;
    uint32_t top, mark;
    bool memory;
    std::vector<uint32_t> offsets;
    const char* firstLine;
  } cases[] = {
      {"the window's first line starts its bytes three columns early", 0, 3, false, {0, 3, 5},
       " 00000000 db B8,01,00"},
      {"memory addresses: ':' and the address of a file without MZ header", 0, 2, true, {0, 2, 4},
       ":00200000 db B8,01"},
      {"a mark inside a later instruction: that line is cut", 5, 8, false, {5, 6, 7, 8}, nullptr},
  };
  for (const auto& c : cases) {
    // The row count equals the expected number of lines, so each page stops exactly at its last
    // expected offset.
    TDumpView v{c.top, c.mark, false, c.memory, uint32_t(c.offsets.size())};
    const TDumpPage page = dumpPage(v, img.src, codeFormat());
    EXPECT_EQ(offsetsOf(page), c.offsets) << c.name;
    if (c.firstLine) {
      EXPECT_EQ(visible(page.lines[0].text), c.firstLine) << c.name;
    }
    // Only the line that starts at the mark is flagged; a db line that ends at the mark is not.
    for (const TDumpLine& line : page.lines) EXPECT_EQ(line.marked, line.offset == c.mark) << c.name;
  }
  TDumpView later{5, 8, false, false, 4};
  // With top 5 and mark 8, line index 2 starts at 7, where a two-byte instruction is cut at 8 and
  // its single byte is shown as db.
  EXPECT_EQ(visible(dumpPage(later, img.src, codeFormat()).lines[2].text), " 00000007 db    89")
      << "lines after the first keep the whole prefix";
}

TEST(DumpViewTest, HexRowsOfEightBytesStopAtTheFileEnd) {
  ListingImage img(codeBytes(20));
  // Hex mode from offset 4 with six rows: 4 to 11, then 12 to 19, and the image ends at 20, so
  // only two lines appear.
  TDumpView v{4, 12, true, false, 6};
  const TDumpPage page = dumpPage(v, img.src, codeFormat());
  EXPECT_EQ(offsetsOf(page), (std::vector<uint32_t>{4, 12}));
  EXPECT_TRUE(page.lines[1].marked);
  EXPECT_EQ(page.endOffset, 20u);
  // Offset 12 prints as 0C; bytes 12 to 16 hold 0x90 and 17 to 19 are zero, printed as two-byte
  // groups with a dash after the second group.
  EXPECT_EQ(visible(page.lines[1].text).substr(0, 30), " 0000000C  9090 9090-9000 0000");
}

TEST(DumpViewTest, EmptyPageAtTheEnd) {
  ListingImage img(codeBytes(8));
  // The top already sits at the image size, so there are no lines, endOffset stays at 8, and byte
  // 7 just before the top counts as not shown.
  const TDumpPage page = dumpPage({8, kDumpNoMark, true, false, 6}, img.src, codeFormat());
  EXPECT_TRUE(page.lines.empty());
  EXPECT_EQ(page.endOffset, 8u);
  EXPECT_FALSE(dumpShows({8, kDumpNoMark, true, false, 6}, page, 7, 1));
}

TEST(DumpViewTest, ShownRangeDecidesTheRepaint) {
  ListingImage img(codeBytes(64));
  // Hex mode, top 8, two rows: the page covers bytes 8 to 23.
  const TDumpView v{8, kDumpNoMark, true, false, 2};
  const TDumpPage page = dumpPage(v, img.src, codeFormat());
  struct {
    uint32_t offset, count;
    bool shown;
  } cases[] = {{7, 1, false}, {7, 2, true}, {8, 1, true}, {23, 1, true}, {24, 1, false}, {0, 600, true}};
  // A range counts as shown when it overlaps 8 to 23: 7+1 ends before 8, 7+2 reaches 8, 24 is one
  // past the page, and 0+600 covers all of it.
  for (const auto& c : cases)
    EXPECT_EQ(dumpShows(v, page, c.offset, c.count), c.shown) << c.offset << "+" << c.count;
}

TEST(DumpViewTest, CodeMoves) {
  ListingImage img(codeBytes(64));
  const uint8_t* image = img.src.image;
  struct {
    const char* name;
    uint32_t top;
    DumpMove move;
    uint32_t thumb, rows, expected;
  } cases[] = {
      {"line down: past the instruction", 0, DumpMove::LineDown, 0, 6, 5},
      {"line up: the last instruction before the top", 6, DumpMove::LineUp, 0, 6, 5},
      {"line up from the first byte stays", 0, DumpMove::LineUp, 0, 6, 0},
      {"page down: rows instructions", 0, DumpMove::PageDown, 0, 3, 7},
      {"page up: rows instructions back", 9, DumpMove::PageUp, 0, 3, 5},
      {"bottom: the last byte", 9, DumpMove::Bottom, 0, 3, 63},
      {"line down at the last byte stays on it", 63, DumpMove::LineDown, 0, 3, 63},
      {"top", 9, DumpMove::Top, 0, 3, 0},
      {"thumb", 0, DumpMove::Thumb, 40, 3, 40},
      {"thumb past the end is clamped", 0, DumpMove::Thumb, 400, 3, 63},
      {"right: one byte on", 0, DumpMove::ByteOn, 0, 3, 1},
      {"left at 0 stays", 0, DumpMove::ByteBack, 0, 3, 0},
      {"right at the last byte stays", 63, DumpMove::ByteOn, 0, 3, 63},
  };
  // In code mode instructions start at 0, 5, 6 and 7, so page down with 3 rows from 0 lands on 7
  // and page up from 9 steps back over 7, 6 and 5; the thumb gives a byte offset, clamped to 63,
  // the last of the 64 bytes.
  for (const auto& c : cases) {
    const TDumpView v{c.top, kDumpNoMark, false, false, c.rows};
    EXPECT_EQ(dumpMoved(v, c.move, c.thumb, image, 64, false, TInstructionSet::Classic), c.expected) << c.name;
  }
}

TEST(DumpViewTest, RightThreeTimesResynchronisesTheCode) {
  ListingImage img(codeBytes(64));
  TDumpView v{0, kDumpNoMark, false, false, 2};
  // Each result is stored back in topOffset, so three ByteOn moves step the top 1, 2, 3, into the
  // middle of the first instruction.
  for (int i = 0; i < 3; ++i) v.topOffset = dumpMoved(v, DumpMove::ByteOn, 0, img.src.image, 64, false, TInstructionSet::Classic);
  const TDumpPage page = dumpPage(v, img.src, codeFormat());
  EXPECT_EQ(page.lines[0].offset, 3u);
  EXPECT_EQ(page.secondOffset, 5u) << "00 00 decodes as one two-byte instruction";
}

TEST(DumpViewTest, HexMoves) {
  struct {
    const char* name;
    uint32_t size, top;
    DumpMove move;
    uint32_t thumb, expected;
  } cases[] = {
      {"end on a 1000-byte file", 1000, 0, DumpMove::Bottom, 0, 968},
      {"line down", 1000, 0, DumpMove::LineDown, 0, 8},
      {"line down stops 17 bytes before the end", 1000, 980, DumpMove::LineDown, 0, 983},
      {"line up at 4 stops at 0", 1000, 4, DumpMove::LineUp, 0, 0},
      {"page down: rows - 1 rows", 1000, 0, DumpMove::PageDown, 0, 40},
      {"page up", 1000, 100, DumpMove::PageUp, 0, 60},
      {"thumb: rows of 8", 1000, 0, DumpMove::Thumb, 10, 80},
      // Files shorter than a page keep the top at 0 whatever the key.
      {"end on a 20-byte file", 20, 0, DumpMove::Bottom, 0, 0},
      {"line down on a 16-byte file", 16, 0, DumpMove::LineDown, 0, 0},
      {"page down on a 5-byte file", 5, 0, DumpMove::PageDown, 0, 0},
      {"thumb on a 12-byte file", 12, 0, DumpMove::Thumb, 1, 0},
      {"end on a 1-byte file", 1, 0, DumpMove::Bottom, 0, 0},
  };
  // With six rows in hex mode a line is 8 bytes: page down moves five rows (40), thumb 10 is row
  // 10 at byte 80, and line down from 980 is held at 983, 17 bytes before the 1000-byte end.
  for (const auto& c : cases) {
    ListingImage img(codeBytes(c.size));
    // Six rows of 8 make a 48-byte page, so the short images are all smaller than a page.
    const TDumpView v{c.top, kDumpNoMark, true, false, 6};
    EXPECT_EQ(dumpMoved(v, c.move, c.thumb, img.src.image, c.size, false, TInstructionSet::Classic), c.expected) << c.name;
  }
}

TEST(DumpViewTest, ScrollRangeOfEachMode) {
  struct {
    uint32_t size, top;
    bool hex;
    int32_t max, position;
  } cases[] = {
      {1000, 100, false, 999, 100},
      {1000, 100, true, 123, 12},  // TAB keeps the top and counts rows of 8
      {10, 0, true, 0, 0},         // short files: no negative range
      {0, 0, false, 0, 0},
      {24, 16, true, 1, 1},
  };
  // Code mode scrolls by byte, with max size - 1 and the top as the position; hex mode counts rows
  // of 8, so top 100 is row 12. With 24 bytes and top 16, which is row 2, the expected position is
  // 1, equal to max.
  for (const auto& c : cases) {
    const TDumpScrollRange r = dumpScrollRange({c.top, kDumpNoMark, c.hex, false, 6}, c.size);
    EXPECT_EQ(r.max, c.max) << c.size << (c.hex ? " hex" : " code");
    EXPECT_EQ(r.position, c.position) << c.size << (c.hex ? " hex" : " code");
  }
}

TEST(DumpViewTest, Wheel) {
  struct {
    const char* name;
    int32_t carried, delta;
    bool right, left;
    int32_t bytes, lines, left_over;
  } cases[] = {
      {"a notch away scrolls three lines up", 0, 120, false, false, 0, -3, 0},
      {"a notch towards scrolls three lines down", 0, -120, false, false, 0, 3, 0},
      {"the left button: one line a notch", 0, -120, false, true, 0, 1, 0},
      {"the right button: one byte on a notch towards", 0, -120, true, false, 1, 0, 0},
      {"the right button: one byte back a notch away", 0, 240, true, false, -2, 0, 0},
      {"small deltas add up", 30, 20, false, false, 0, -1, 10},
      {"below a step nothing moves", 0, 30, false, false, 0, 0, 30},
  };
  // The cases imply 40 units per line in the plain mode: 120 gives three lines, and 30 carried
  // plus 20 gives one line with 10 left. A positive delta moves up and a negative one down; with
  // the right button the sign turns into bytes, -120 one byte on and 240 two bytes back.
  for (const auto& c : cases) {
    // dumpWheel takes the carried amount by reference and leaves the unused remainder in it.
    int32_t acc = c.carried;
    const TDumpWheel w = dumpWheel(acc, c.delta, c.right, c.left);
    EXPECT_EQ(w.bytes, c.bytes) << c.name;
    EXPECT_EQ(w.lines, c.lines) << c.name;
    EXPECT_EQ(acc, c.left_over) << c.name;
  }
}

TEST(DumpViewTest, PlacementStaysOnScreen) {
  struct {
    const char* name;
    int32_t x, y;
    int32_t left, top;
  } cases[] = {
      {"below right of the point", 100, 100, 170, 125},
      {"at the right edge: moved left, one pixel inside", 900, 100, 1024 - 1 - 340, 125},
      {"at the bottom: above the point's line", 100, 700, 170, 700 - 16 - 120},
      {"near the top and bottom of a short screen: not above 0", 100, 60, 170, 0},
  };
  // dumpPlacement gets the point, a 340 by 120 window, 16 for the point's line and the screen
  // size. At x 900 the window would pass 1024, so its left moves to 683, one pixel inside; at y
  // 700 it goes above the line, 700 - 16 - 120 = 564.
  for (const auto& c : cases) {
    // Only the y 60 case uses a 150-pixel screen, where the top is held at 0 instead of the
    // negative 60 - 16 - 120.
    const int32_t screenHeight = c.y == 60 ? 150 : 768;
    const TDumpRect r = dumpPlacement(c.x, c.y, 340, 120, 16, 1024, screenHeight);
    EXPECT_EQ(r.left, c.left) << c.name;
    EXPECT_EQ(r.top, c.top) << c.name;
    EXPECT_EQ(r.width, 340) << c.name;
  }
}

}  // namespace
}  // namespace ryx::test

// Where clicks land on the painted listing: rows and the slot table's end,
// the address column, bytes and nibbles in both views, the long-line byte
// column around the cursor, the mnemonic, and the hot spots.
#include "core/navigation/listing_click.h"

#include <gtest/gtest.h>

namespace ryx {
namespace {

constexpr int32_t kCw = 8, kLh = 16;

// Three rows at 0x100, 0x103 (a 13-byte line), 0x110, ending at 0x114; slot 4 holds the end.
const std::vector<uint32_t> kRows = {0x100, 0x103, 0x110, 0x114};

TClickHit click(const TViewState& v, int32_t column, int32_t row, uint32_t cursorLine = 0xFFFFFFFF,
                int32_t xInChar = 0) {
  return classifyClick(v, kRows, uint32_t(kRows.size()), {column * kCw + xInChar, row * kLh + 3, kCw, kLh},
                       cursorLine);
}

TEST(ListingClick, RowsOutsideThePaintedLinesAreNoRows) {
  TViewState v;
  EXPECT_EQ(click(v, 12, 2).area, ClickArea::Byte);
  EXPECT_EQ(click(v, 12, 3).area, ClickArea::None);  // the last slot holds only the end
  EXPECT_EQ(click(v, 12, 40).area, ClickArea::None);
  EXPECT_EQ(classifyClick(v, kRows, 4, {12 * kCw, -5, kCw, kLh}, 0).area, ClickArea::None);
  // A slot count larger than the table never reads past it.
  EXPECT_EQ(classifyClick(v, kRows, 9, {12 * kCw, 5 * kLh, kCw, kLh}, 0).area, ClickArea::None);
  EXPECT_EQ(classifyClick(v, {}, 0, {0, 0, kCw, kLh}, 0).area, ClickArea::None);
}

TEST(ListingClick, DisassemblyColumns) {
  TViewState v;
  const struct {
    int32_t column, row;
    ClickArea area;
    uint32_t offset;
    bool low;
  } cases[] = {
      {0, 0, ClickArea::Elsewhere, 0, false},
      {1, 0, ClickArea::AddressColumn, 0, false},
      {8, 1, ClickArea::AddressColumn, 0, false},
      {10, 0, ClickArea::Byte, 0x100, false},
      {11, 0, ClickArea::Byte, 0x100, true},
      {15, 0, ClickArea::Byte, 0x102, true},
      {16, 0, ClickArea::Elsewhere, 0, false},  // past the line's three bytes
      {29, 1, ClickArea::Byte, 0x10C, true},    // a long line without the cursor: its first bytes
      {30, 1, ClickArea::Elsewhere, 0, false},
      {18, 2, ClickArea::Elsewhere, 0, false},  // past the last line's four bytes
      {31, 0, ClickArea::Mnemonic, 0, false},
      {35, 0, ClickArea::Mnemonic, 0, false},
      {36, 0, ClickArea::Elsewhere, 0, false},
  };
  for (const auto& c : cases) {
    TClickHit h = click(v, c.column, c.row);
    EXPECT_EQ(h.area, c.area) << c.column << "," << c.row;
    if (c.area == ClickArea::Byte) {
      EXPECT_EQ(h.offset, c.offset) << c.column;
      EXPECT_EQ(h.lowNibble, c.low) << c.column;
    }
  }
  EXPECT_EQ(click(v, 3, 2).lineStart, 0x110u);
  EXPECT_EQ(click(v, 3, 2).lineEnd, 0x114u);
}

TEST(ListingClick, LongLineShowsThePartAroundTheCursor) {
  const std::vector<uint32_t> rows = {0x200, 0x20D, 0x210};  // a 13-byte line
  TViewState v;
  v.CursorState = 1;
  auto at = [&](uint32_t cursor, int32_t column) {
    v.CursorOffset = cursor;
    return classifyClick(v, rows, 3, {column * kCw, 2, kCw, kLh}, 0x200);
  };
  // Cursor well inside: the column moves it around its own position.
  EXPECT_EQ(at(0x206, 19).offset, 0x206u);
  EXPECT_EQ(at(0x206, 23).offset, 0x208u);
  EXPECT_EQ(at(0x206, 12).offset, 0x202u);
  EXPECT_TRUE(at(0x206, 12).lowNibble);
  // Cursor near the end: the column shows the line's last nine bytes.
  EXPECT_EQ(at(0x20A, 11).offset, 0x204u);
  EXPECT_EQ(at(0x20A, 27).offset, 0x20Cu);
  EXPECT_EQ(at(0x20A, 10).area, ClickArea::Elsewhere);
  EXPECT_EQ(at(0x20A, 29).area, ClickArea::Elsewhere);
  // Cursor among the first five bytes: the plain column.
  EXPECT_EQ(at(0x203, 10).offset, 0x200u);
}

TEST(ListingClick, HexViewGroupsAndCharacters) {
  TViewState v;
  v.HexMode = 1;
  v.TopOffset = 0x100;
  const struct {
    int32_t column, xInChar;
    ClickArea area;
    uint32_t offset;
    bool low;
  } cases[] = {
      {11, 0, ClickArea::Byte, 0x110, false},  // row 1, group 0, byte 0
      {12, 0, ClickArea::Byte, 0x110, true},
      {13, 0, ClickArea::Byte, 0x111, false},
      {14, 3, ClickArea::Byte, 0x111, true},
      {15, 0, ClickArea::Byte, 0x111, true},   // the group's right edge
      {16, 0, ClickArea::Byte, 0x112, false},  // the next group
      {10, 0, ClickArea::Elsewhere, 0, false},
      {46, 0, ClickArea::Byte, 0x11E, false},  // group 7
      {49, 0, ClickArea::Byte, 0x11F, true},
      {52, 0, ClickArea::Characters, 0x110, false},
      {67, 7, ClickArea::Characters, 0x11F, false},
      {68, 0, ClickArea::Elsewhere, 0, false},
  };
  for (const auto& c : cases) {
    TClickHit h = click(v, c.column, 1, 0xFFFFFFFF, c.xInChar);
    EXPECT_EQ(h.area, c.area) << c.column;
    EXPECT_EQ(h.offset, c.offset) << c.column;
    EXPECT_EQ(h.lowNibble, c.low) << c.column;
  }
  EXPECT_EQ(click(v, 2, 1).area, ClickArea::AddressColumn);
}

TEST(ListingClick, HotSpotUnderThePointer) {
  HotSpot spots[3];
  spots[0].x = 100, spots[0].y = 0, spots[0].width = 64;
  spots[1].x = 100, spots[1].y = 16, spots[1].width = 64;
  spots[2].x = 100, spots[2].y = 16, spots[2].width = 80;  // overlaps: the first one counts
  EXPECT_EQ(hotSpotAt(spots, 3, 100, 0, kLh), 0);
  EXPECT_EQ(hotSpotAt(spots, 3, 163, 31, kLh), 1);
  EXPECT_EQ(hotSpotAt(spots, 3, 170, 20, kLh), 2);
  EXPECT_EQ(hotSpotAt(spots, 3, 164, 15, kLh), -1);
  EXPECT_EQ(hotSpotAt(spots, 3, 99, 5, kLh), -1);
  EXPECT_EQ(hotSpotAt(spots, 3, 120, 32, kLh), -1);
  EXPECT_EQ(hotSpotAt(spots, 0, 120, 5, kLh), -1);
}

}  // namespace
}  // namespace ryx

/*
 * Checks the mode switches on a TViewState and the values derived from it: code width or hex, file
 * offsets or memory addresses against the loaded image's kind, the scroll range and position for
 * each mode, and the TListingView built for drawing. Each select call reports whether anything
 * changed.
 */
#include <gtest/gtest.h>

#include <climits>

#include "../listing/listing_fixture.h"
#include "core/document/view_modes.h"

namespace ryx::test {
namespace {

TEST(ViewModes, CodeModeChangesOnlyFromHexOrTheOtherWidth) {
  struct Case { uint32_t hex, bits, to; bool changed; };
  // Code mode always ends with HexMode 0, the chosen Bits and the top untouched. It counts as a
  // change unless the view was already code of that width.
  const Case cases[] = {
      {0, 32, 32, false}, {0, 32, 16, true}, {0, 16, 32, true}, {1, 32, 32, true}, {1, 16, 32, true},
  };
  for (const Case& c : cases) {
    TViewState v;
    v.HexMode = c.hex;
    v.Bits = c.bits;
    v.TopOffset = 0x123;
    EXPECT_EQ(selectCodeMode(v, c.to), c.changed) << c.hex << " " << c.bits << " " << c.to;
    EXPECT_EQ(v.Bits, c.to);
    EXPECT_EQ(v.HexMode, 0u);
    EXPECT_EQ(v.TopOffset, 0x123u);
  }
}

// A first switch to hex reports a change and a second does not. Yet each call resets the low
// nibble while the cursor state is 2.
TEST(ViewModes, HexModeKeepsTheTopAndPutsATextCursorOnTheHighDigit) {
  TViewState v;
  v.TopOffset = 0x123;
  v.CursorState = 2;
  v.CursorLowNibble = 1;
  EXPECT_TRUE(selectHexMode(v));
  EXPECT_EQ(v.HexMode, 1u);
  EXPECT_EQ(v.TopOffset, 0x123u);
  EXPECT_EQ(v.CursorLowNibble, 0u);
  v.CursorLowNibble = 1;
  EXPECT_FALSE(selectHexMode(v));
  EXPECT_EQ(v.CursorLowNibble, 0u);
  // A cursor on the hex digits keeps its digit.
  v.CursorState = 1;
  v.CursorLowNibble = 1;
  selectHexMode(v);
  EXPECT_EQ(v.CursorLowNibble, 1u);
}

TEST(ViewModes, MemoryAddressesOnlyForDosAndPeImages) {
  PeBuilder dosOnly(0x100);
  dosOnly.dos(2, 0, 0);
  struct Case { const char* name; std::vector<uint8_t> bytes; uint32_t from; bool to, changed; };
  // Memory addresses are refused for a raw image, which leaves the flag as it was, while DOS and
  // PE images accept them; going back to offsets works for a raw image too.
  const Case cases[] = {
      {"raw to memory", {0x90, 0x90}, 0, true, false},
      {"raw to offsets", {0x90, 0x90}, 0, false, false},
      {"dos to memory", dosOnly.bytes, 0, true, true},
      {"pe to memory", standardImage().bytes, 0, true, true},
      {"pe memory again", standardImage().bytes, 1, true, false},
      {"pe to offsets", standardImage().bytes, 1, false, true},
      {"raw back to offsets", {0x90, 0x90}, 1, false, true},
  };
  for (const Case& c : cases) {
    ListingImage img(c.bytes);
    TViewState v;
    v.VirtualOffsets = c.from;
    EXPECT_EQ(selectAddressKind(v, c.to, img.info), c.changed) << c.name;
    EXPECT_EQ(v.VirtualOffsets, c.changed ? uint32_t(c.to) : c.from) << c.name;
  }
}

TEST(ViewModes, ScrollRangeAndPositionPerMode) {
  struct Case { uint32_t size, hex, top, lines; int32_t max, position; };
  // In code mode the max is FileSize − 1, with size 0 giving 0, capped at INT_MAX, and the
  // position is the top, also capped. Hex mode counts FileSize >> 4 rows: with 20 lines, 0x1000
  // gives 256 − 18 = 238 and 0xFFFFFFEF gives 0xFFFFFFE − 18. The hex position is top >> 4, so
  // 0x805 reads 0x80.
  const Case cases[] = {
      {0, 0, 0, 20, 0, 0},
      {1, 0, 0, 20, 0, 0},
      {1, 1, 0, 20, 0, 0},
      {0x1000, 0, 0x800, 20, 0xFFF, 0x800},
      {0x1000, 1, 0x800, 20, 238, 0x80},
      {0x1000, 1, 0x805, 20, 238, 0x80},
      {0x100, 1, 0, 20, 0, 0},  // the whole dump fits: no negative range
      {0xFFFFFFEF, 0, 0xF0000000, 20, INT_MAX, INT_MAX},
      {0xFFFFFFEF, 1, 0xF0000000, 20, 0xFFFFFFE - 18, 0xF000000},
  };
  for (const Case& c : cases) {
    TViewState v;
    v.FileSize = c.size;
    v.HexMode = c.hex;
    v.TopOffset = c.top;
    EXPECT_EQ(scrollRangeMax(v, c.lines), c.max) << std::hex << c.size << " " << c.hex;
    EXPECT_EQ(scrollPosition(v), c.position) << std::hex << c.size << " " << c.hex;
  }
}

TEST(ViewModes, ListingViewCarriesTheModesAndTheTracePosition) {
  TViewState v;
  v.HexMode = 1;
  v.Bits = 16;
  v.VirtualOffsets = 1;
  v.AutoStrings = 1;
  v.TracePosition = 0x40;
  // The two flags become markRelocations and showCodeReferences in that order; a TracePosition of
  // -1 comes out as kNone.
  TListingView view = listingViewOf(v, true, false);
  EXPECT_TRUE(view.hexMode);
  EXPECT_EQ(view.bits, 16u);
  EXPECT_TRUE(view.virtualOffsets);
  EXPECT_TRUE(view.autoStrings);
  EXPECT_TRUE(view.markRelocations);
  EXPECT_FALSE(view.showCodeReferences);
  EXPECT_EQ(view.tracePosition, 0x40u);
  v.TracePosition = -1;
  EXPECT_EQ(listingViewOf(v, false, true).tracePosition, kNone);
}

}  // namespace
}  // namespace ryx::test

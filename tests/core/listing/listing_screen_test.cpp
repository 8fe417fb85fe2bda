// Where a trace step scrolls: the traced line stays put while the last paint
// listed it between its first row and its last three; a line whose name row
// comes first is listed behind it; no rows at all scroll.
#include <gtest/gtest.h>

#include "core/listing/listing_screen.h"

namespace ryx {
namespace {

TEST(ListingScreen, TraceLineScrollsAtTheEdgesOnly) {
  // Eight rows: 0x400 with a name row above it, then one code line per row.
  TListingScreen screen;
  screen.resize(9);
  const uint32_t offsets[] = {0x400, 0x400, 0x405, 0x40A, 0x40C, 0x411, 0x413, 0x418, 0x41C};
  for (uint32_t i = 0; i < 9; ++i) screen.LineOffsets[i] = offsets[i];
  screen.RowCount = 8;
  const struct {
    uint32_t offset;
    bool scrolls;
  } cases[] = {{0x3FF, true},  {0x400, false}, {0x405, false}, {0x40C, false},
               {0x411, true},  {0x413, true},  {0x418, true},  {0x41C, true}};
  for (const auto& c : cases)
    EXPECT_EQ(screen.traceLineNeedsScroll(c.offset, 0x400), c.scrolls) << std::hex << c.offset;
  EXPECT_TRUE(screen.traceLineNeedsScroll(0x405, 0x3FE)) << "painted from another top";
  screen.RowCount = 0;
  EXPECT_TRUE(screen.traceLineNeedsScroll(0x405, 0x400)) << "nothing listed";
}

}  // namespace
}  // namespace ryx

/*
 * Checks rowBackgroundColour for each RowBackground value: whether the row gets a background of
 * its own and which RGB it yields. The trace colour comes from TColors::Hilight, while both
 * breakpoint colours are fixed values.
 */
#include <gtest/gtest.h>

#include "core/listing/row_colours.h"

namespace ryx {
namespace {

TEST(RowColours, TraceLineAndBreakpointsHaveTheirOwnBackgrounds) {
  TColors colors;
  colors.Hilight = 0x123456;
  struct Case { RowBackground b; bool own; uint32_t rgb; };
  const Case cases[] = {{RowBackground::None, false, 0},
                        {RowBackground::Trace, true, 0x123456},
                        {RowBackground::Breakpoint, true, 0xD5D5FF},
                        {RowBackground::TraceOnBreakpoint, true, 0xD5FFFF}};
  for (const Case& c : cases) {
    uint32_t rgb = 0;
    EXPECT_EQ(rowBackgroundColour(c.b, colors, rgb), c.own) << int(c.b);
    EXPECT_EQ(rgb, c.rgb) << int(c.b);
  }
}

}  // namespace
}  // namespace ryx

// The listing's font and the grid of cells its characters are drawn in.
#pragma once
#include <windows.h>

#include <cstdint>

namespace ryx::win {

struct TListingFontMetrics {
  int charWidth = 1;   // one cell; an ideograph takes two
  int lineHeight = 1;
  int fontHeight = 1;
};

// Size 15 selects "Fixedsys", every other size "宋体".
HFONT CreateListingFont(uint32_t size);

// The font is selected in dc already.
TListingFontMetrics MeasureListingFont(HDC dc);

}  // namespace ryx::win

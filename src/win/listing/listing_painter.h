// Draws the rows of one listing paint: a code row's own background, then the
// text piece by piece in its colours, every character in its grid cell so the
// hot spots' columns match the pixels.
#pragma once
#include <windows.h>

#include "core/listing/listing_screen.h"
#include "core/settings/settings.h"

namespace ryx::win {

struct TListingGrid {
  int charWidth = 1;
  int lineHeight = 1;
  int width = 0;  // of the client area
};

// The font is selected in dc already.
void DrawListingRows(HDC dc, const TListingScreen& screen, const TListingGrid& grid, const TColors& colors);

// Single-byte text in grid cells over what was painted: the cursor and the
// hovered reference numbers.
void DrawTextCells(HDC dc, int x, int y, const char* text, int count, int charWidth, COLORREF fore, COLORREF back);

}  // namespace ryx::win

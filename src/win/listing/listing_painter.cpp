#include "win/listing/listing_painter.h"

#include "core/listing/coloured_runs.h"
#include "core/listing/row_colours.h"

namespace ryx::win {
namespace {

// The characters of one run, where each is drawn and the cells they fill.
struct TCells {
  wchar_t text[kListingLineCapacity];
  INT dx[kListingLineCapacity];  // from one character's origin to the next one's
  INT extents[kListingLineCapacity];
  int count = 0;
  int lead = 0;   // from the run's first cell to the first character's origin
  int width = 0;  // pixels
};

// Code and hex rows hold the file's bytes: one cell per byte, read as the
// listing font's Western code page. The other rows hold the program's UTF-8
// texts, whose ideographs take two cells as in the texts' own code page.
// A face whose ideographs are narrower than two cells (a Latin face with a
// linked CJK face) gets them centred in their cells, as a double-byte face
// draws them.
void ToCells(HDC dc, const TColourRun& run, bool fileBytes, int charWidth, TCells& cells) {
  const int n = int(run.length);
  if (fileBytes) {
    cells.count = MultiByteToWideChar(1252, 0, run.text, n, cells.text, n);
    if (cells.count != n) {
      for (int i = 0; i < n; ++i) cells.text[i] = wchar_t(uint8_t(run.text[i]));
      cells.count = n;
    }
  } else {
    cells.count = MultiByteToWideChar(CP_UTF8, 0, run.text, n, cells.text, n);
  }
  bool wide = false;
  cells.width = 0;
  for (int i = 0; i < cells.count; ++i) {
    const bool twoCells = !fileBytes && cells.text[i] >= 0x1100;
    cells.dx[i] = (twoCells ? 2 : 1) * charWidth;
    cells.width += cells.dx[i];
    wide |= twoCells;
  }
  cells.lead = 0;
  SIZE size;
  if (!wide || !GetTextExtentExPointW(dc, cells.text, cells.count, 0, nullptr, cells.extents, &size)) return;
  // Shift each ideograph by half the room its glyph leaves in its cells.
  int previousShift = 0;
  for (int i = 0; i < cells.count; ++i) {
    const int glyph = cells.extents[i] - (i > 0 ? cells.extents[i - 1] : 0);
    const int room = cells.dx[i] - glyph;
    const int shift = cells.dx[i] == 2 * charWidth && room > 0 ? room / 2 : 0;
    if (i == 0)
      cells.lead = shift;
    else
      cells.dx[i - 1] += shift - previousShift;
    previousShift = shift;
  }
  cells.dx[cells.count - 1] -= previousShift;
}

}  // namespace

void DrawListingRows(HDC dc, const TListingScreen& screen, const TListingGrid& grid, const TColors& colors) {
  TColourRun runs[kListingLineCapacity / 2];
  TCells cells;
  for (uint32_t i = 0; i < screen.RowCount; ++i) {
    const TListingRow& row = screen.Rows[i];
    const int y = int(i) * grid.lineHeight;
    uint32_t lineBackground = colors.Background, rgb = 0;
    if (rowBackgroundColour(row.background, colors, rgb)) {
      lineBackground = rgb;
      RECT r = {0, y, grid.width, y + grid.lineHeight};
      SetBkColor(dc, lineBackground);
      ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    }
    const bool fileBytes = row.kind == RowKind::Code || row.kind == RowKind::Hex;
    const uint32_t count = splitColouredRuns(row.text, runs, sizeof runs / sizeof runs[0]);
    int x = 0;
    for (uint32_t k = 0; k < count; ++k) {
      ToCells(dc, runs[k], fileBytes, grid.charWidth, cells);
      SetTextColor(dc, textColour(runs[k].textCode, colors));
      SetBkColor(dc, backgroundColour(runs[k].backgroundCode, rgb) ? rgb : lineBackground);
      RECT cell = {x, y, x + cells.width, y + grid.lineHeight};
      ExtTextOutW(dc, x + cells.lead, y, ETO_OPAQUE, &cell, cells.text, UINT(cells.count), cells.dx);
      x += cells.width;
    }
  }
}

}  // namespace ryx::win

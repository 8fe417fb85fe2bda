/*
 * Keeps the results of one paint of the listing. paint drives a TListingWalker over the rows that
 * resize allocated, records each row's offset and the tracer's pixel row, and gives every slot
 * below the last painted row the position where the walk stopped. rowsToNextLine runs the same
 * walker with no row limit and no hot-spot room, only to count rows between two code lines.
 */
#include "core/listing/listing_screen.h"

namespace ryx {

void TListingScreen::resize(uint32_t lineSlots) {
  // Zero slots become one, so the row count LineSlots - 1 never wraps.
  LineSlots = lineSlots ? lineSlots : 1;
  Rows.assign(LineSlots - 1, TListingRow());
  LineOffsets.assign(LineSlots, 0);
  RowCount = 0;
  HotSpotCount = 0;
}

bool TListingScreen::traceLineNeedsScroll(uint32_t offset, uint32_t top) const {
  // Rows 1 up to the third from the bottom, by where they start: a line
  // whose name or reference rows come first is listed behind them.
  return RowCount < 4 || LineOffsets[0] != top || offset < LineOffsets[1] || offset >= LineOffsets[RowCount - 3];
}

void TListingScreen::paint(const TLineSources& src, const TListingView& view, const TLineFormat& fmt,
                           const TListingExtras& extras, TListingWindow window, uint32_t top) {
  window.rows = LineSlots - 1;
  THotSpotList spots{HotSpots, kMaxHotSpots};
  Faults.clear();
  // The formatters report into a copy of the sources, so this paint's faults land in Faults while
  // the caller's sources stay as they were.
  TLineSources reporting = src;
  reporting.faults = &Faults;
  TListingWalker walker(reporting, view, fmt, extras, window, spots, top);
  RowCount = 0;
  TraceLineY = -1;
  while (RowCount < Rows.size() && walker.next(Rows[RowCount])) {
    const TListingRow& row = Rows[RowCount];
    LineOffsets[RowCount] = row.offset;
    if (row.kind == RowKind::Code && row.offset == view.tracePosition)
      TraceLineY = int32_t(RowCount) * window.lineHeight;
    ++RowCount;
  }
  // As a result, LineOffsets[RowCount] is where the next screen would start.
  for (uint32_t i = RowCount; i < LineSlots; ++i) LineOffsets[i] = walker.position();
  HotSpotCount = spots.count;
}

uint32_t rowsToNextLine(const TLineSources& src, const TListingView& view, const TLineFormat& fmt,
                        const TListingExtras& extras, TListingWindow window, uint32_t lineStart) {
  window.rows = 0;
  THotSpotList none;
  TListingWalker walker(src, view, fmt, extras, window, none, lineStart);
  TListingRow row;
  uint32_t rows = 0;
  bool pastCursorLine = false;
  while (walker.next(row)) {
    // Rows are counted from the one after the cursor's code row. For example, a References row and
    // then the next code row gives 2.
    if (pastCursorLine) ++rows;
    if (row.kind != RowKind::Code) continue;
    if (pastCursorLine) return rows;
    pastCursorLine = true;
  }
  // When the walk ends before a second code row is reached, the count so far is returned, but
  // never less than 1.
  return rows ? rows : 1;
}

}  // namespace ryx

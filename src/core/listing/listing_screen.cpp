#include "core/listing/listing_screen.h"

namespace ryx {

void TListingScreen::resize(uint32_t lineSlots) {
  LineSlots = lineSlots ? lineSlots : 1;
  Rows.assign(LineSlots - 1, TListingRow());
  LineOffsets.assign(LineSlots, 0);
  RowCount = 0;
  HotSpotCount = 0;
}

void TListingScreen::paint(const TLineSources& src, const TListingView& view, const TLineFormat& fmt,
                           const TListingExtras& extras, TListingWindow window, uint32_t top) {
  window.rows = LineSlots - 1;
  THotSpotList spots{HotSpots, kMaxHotSpots};
  Faults.clear();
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
  for (uint32_t i = RowCount; i < LineSlots; ++i) LineOffsets[i] = walker.position();
  HotSpotCount = spots.count;
}

}  // namespace ryx

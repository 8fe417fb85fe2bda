// One paint of the listing window: the rows that fit, the image offset of
// every row (LineOffsets), the click targets (HotSpots) and the row of the
// tracer's line. Storage is sized by resize(); painting allocates nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "core/listing/listing_walker.h"

namespace ryx {

class TListingScreen {
 public:
  // lineSlots: rows that fit the client height, plus one.
  void resize(uint32_t lineSlots);

  // Paints from `top`; window.rows is taken from LineSlots - 1.
  void paint(const TLineSources& src, const TListingView& view, const TLineFormat& fmt,
             const TListingExtras& extras, TListingWindow window, uint32_t top);

  std::vector<TListingRow> Rows;      // LineSlots - 1 rows; RowCount of them painted
  uint32_t RowCount = 0;
  std::vector<uint32_t> LineOffsets;  // LineSlots entries; rows below the last carry the end position
  uint32_t LineSlots = 0;
  HotSpot HotSpots[kMaxHotSpots];
  uint32_t HotSpotCount = 0;
  int32_t TraceLineY = -1;            // pixel row of the tracer's line, -1 when not painted
  uint32_t PaintWidth = 0;            // client width of the last paint, pixels
  std::vector<TMessage> Faults;       // the formatters' faults in the last paint, in order

  // Whether a trace step scrolls to the line at `offset`: unless the last
  // paint listed it, neither as its first row nor in its last three, so the
  // traced line never runs off either edge. No rows, or rows painted from
  // another top than the view's `top` now: it scrolls.
  bool traceLineNeedsScroll(uint32_t offset, uint32_t top) const;
};

// Rows from the code row of the line at `lineStart` to the code row of the
// line after it, as a paint lays them out: 1 plus the rows between them.
uint32_t rowsToNextLine(const TLineSources& src, const TListingView& view, const TLineFormat& fmt,
                        const TListingExtras& extras, TListingWindow window, uint32_t lineStart);

}  // namespace ryx

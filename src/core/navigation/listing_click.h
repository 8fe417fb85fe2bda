// What a mouse click on the painted listing lands on: the address column, a
// byte (its offset and nibble), the hex view's characters, the mnemonic, a
// reference, or nothing. The geometry is the listing's monospaced grid.
#pragma once
#include <cstdint>
#include <vector>

#include "core/document/view_state.h"
#include "core/listing/hot_spot.h"

namespace ryx {

enum class ClickArea { None, AddressColumn, Byte, Characters, Mnemonic, Elsewhere };

struct TClickPoint {
  int32_t x = 0;
  int32_t y = 0;
  int32_t charWidth = 1;
  int32_t lineHeight = 1;
};

struct TClickHit {
  ClickArea area = ClickArea::None;
  uint32_t row = 0;
  uint32_t lineStart = 0;  // the row's line, and where the next row's begins
  uint32_t lineEnd = 0;
  uint32_t offset = 0;     // Byte and Characters: the byte clicked
  bool lowNibble = false;
};

// lineOffsets: the paint's LineOffsets (one per slot, lineSlots of them).
// Rows above the first and from the last slot on are no rows (None): the
// last slot only holds where the painted lines end. cursorLine: the line
// the cursor was placed in (the long-line byte column shows its part).
TClickHit classifyClick(const TViewState& view, const std::vector<uint32_t>& lineOffsets, uint32_t lineSlots,
                        const TClickPoint& p, uint32_t cursorLine);

// The first of count hot spots that holds the point, -1 for none.
int32_t hotSpotAt(const HotSpot* spots, uint32_t count, int32_t x, int32_t y, int32_t lineHeight);

}  // namespace ryx

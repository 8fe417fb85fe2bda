// The editing cursor's moves by the arrow keys: by digit or byte sideways, by
// row or code line up and down, scrolling the view at its edges and bringing
// a cursor that ended outside the view back into it.
#pragma once
#include <cstdint>
#include <functional>

#include "core/document/listing_scroll.h"
#include "core/document/view_state.h"

namespace ryx {

enum class CursorKey : uint8_t { Left, Right, Up, Down };

// The hex dump: 16 bytes a row, `scroll.wholeLines` rows shown from
// TopOffset. True when TopOffset moved (the scroll bar follows).
bool moveHexCursor(TViewState& v, CursorKey key, const TScrollContext& scroll);

// The disassembly as the last paint laid it out, and what the moves need to
// know beyond it.
struct TCodeCursorContext {
  TScrollContext scroll;               // with the locked image and line format
  const uint32_t* lineOffsets = nullptr;  // lineSlots entries
  uint32_t lineSlots = 0;              // painted rows + 1; the last entry is where painting stopped
  // Rows from the code row of the line at `lineStart` to the code row of the
  // line after it (its end rule, gaps, markers, name and references, plus 1).
  std::function<uint32_t(uint32_t lineStart)> rowsToNextLine;
  // Where painting from `top` would stop: the first offset the view misses.
  std::function<uint32_t(uint32_t top)> viewEnd;
};

// True when TopOffset moved.
bool moveCodeCursor(TViewState& v, CursorKey key, const TCodeCursorContext& c);

// The painted row that holds `offset`: the code row of its line (the last of
// the rows carrying the line's start); -1 when no painted row does.
int32_t cursorRow(const uint32_t* lineOffsets, uint32_t lineSlots, uint32_t offset);
// Where the line of a painted row ends: the entry of the next row of another
// line, else where painting stopped.
uint32_t rowLineEnd(const uint32_t* lineOffsets, uint32_t lineSlots, uint32_t row);

}  // namespace ryx

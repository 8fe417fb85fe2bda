// What the listing's keys and mouse wheel do: the arrows move the editing
// cursor while there is one (and Ctrl is not held); otherwise keys scroll as
// the scroll bar does, shift the top by single bytes (which re-synchronises
// the disassembly on another instruction boundary), switch the view, undo or
// show the tracer's line.
#pragma once
#include <cstdint>

#include "core/document/listing_cursor.h"
#include "core/document/listing_scroll.h"
#include "core/document/view_state.h"

namespace ryx {

enum class ListingKey : uint8_t { Other, Tab, PageUp, PageDown, Home, End, Up, Down, Left, Right, Backspace, Space };

enum class KeyAction : uint8_t { None, Scroll, ShiftTop, Command, MoveCursor };

struct TKeyResponse {
  KeyAction action = KeyAction::None;
  ScrollCode scroll = ScrollCode::EndScroll;  // with Scroll
  int32_t bytes = 0;                          // with ShiftTop: -1 or +1
  uint32_t command = 0;                       // with Command
  CursorKey cursor = CursorKey::Left;         // with MoveCursor
};

TKeyResponse keyResponse(ListingKey key, const TViewState& v, bool ctrlHeld = false);

// Moves the top by `bytes`, kept on the file's bytes.
void shiftTop(TViewState& v, int64_t bytes);

// After the top moved by single bytes: a cursor above the view moves down by
// the low four bits of its distance; one at or behind `viewEnd` (where the
// painted rows end) moves onto `lastRowStart`.
void pullCursorIntoView(TViewState& v, uint32_t viewEnd, uint32_t lastRowStart);

// The wheel: lines to scroll (positive up) or bytes to shift the top by.
struct TWheelSteps {
  int32_t linesUp = 0;
  int32_t bytes = 0;
};

// Adds delta to the running sum and takes the whole steps out of it: with the
// right button held every 120 units shift the top one byte (up for positive
// deltas); else every 30 units scroll one line, 120 with the left button held.
TWheelSteps wheelSteps(int16_t& sum, int32_t delta, bool leftHeld, bool rightHeld);

}  // namespace ryx

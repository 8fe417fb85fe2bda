/*
 * Maps the listing's keys to responses that the window carries out, and holds the small arithmetic
 * those responses and the wheel need: byte shifts of the top, pulling the cursor back after them,
 * and turning wheel deltas into whole steps with the remainder carried in a running sum.
 */
#include "core/document/listing_keys.h"

#include <algorithm>

#include "core/document/command_ids.h"

namespace ryx {
namespace {

constexpr int32_t kWheelNotch = 120;
constexpr int32_t kWheelLine = 30;

TKeyResponse scrollBy(ScrollCode code) { return {KeyAction::Scroll, code, 0, 0}; }

}  // namespace

TKeyResponse keyResponse(ListingKey key, const TViewState& v, bool ctrlHeld) {
  // With a cursor and without Ctrl, the four arrows move the cursor. Every other key, and the
  // arrows under Ctrl, take the plain handling below.
  if (v.CursorState && !ctrlHeld) {
    TKeyResponse move{KeyAction::MoveCursor, ScrollCode::EndScroll, 0, 0, CursorKey::Left};
    switch (key) {
      case ListingKey::Left: return move;
      case ListingKey::Right: move.cursor = CursorKey::Right; return move;
      case ListingKey::Up: move.cursor = CursorKey::Up; return move;
      case ListingKey::Down: move.cursor = CursorKey::Down; return move;
      default: break;
    }
  }
  switch (key) {
    case ListingKey::Backspace: return {KeyAction::Command, ScrollCode::EndScroll, 0, CM_UNDO};
    case ListingKey::Space: return {KeyAction::Command, ScrollCode::EndScroll, 0, CM_SHOWNEXTINSTRUCTION};
    case ListingKey::Tab:
      // From disassembly, Tab asks for hex mode. From the hex dump, it asks for CM_MODE32 when
      // Bits is 32 and CM_MODE16 otherwise.
      return {KeyAction::Command, ScrollCode::EndScroll, 0,
              uint32_t(!v.HexMode ? CM_HEXMODE : v.Bits == 32 ? CM_MODE32 : CM_MODE16)};
    case ListingKey::PageUp: return scrollBy(ScrollCode::PageUp);
    case ListingKey::PageDown: return scrollBy(ScrollCode::PageDown);
    case ListingKey::Home: return scrollBy(ScrollCode::Top);
    case ListingKey::End: return scrollBy(ScrollCode::Bottom);
    case ListingKey::Up: return scrollBy(ScrollCode::LineUp);
    case ListingKey::Down: return scrollBy(ScrollCode::LineDown);
    case ListingKey::Left: return {KeyAction::ShiftTop, ScrollCode::EndScroll, -1, 0};
    case ListingKey::Right: return {KeyAction::ShiftTop, ScrollCode::EndScroll, 1, 0};
    case ListingKey::Other: break;
  }
  return {};
}

void shiftTop(TViewState& v, int64_t bytes) {
  // An empty file gives last 0, so the top stays at 0. The sum is formed in 64 bits, so a negative
  // shift clamps to 0 instead of wrapping.
  const int64_t last = v.FileSize ? int64_t(v.FileSize) - 1 : 0;
  v.TopOffset = uint32_t(std::clamp<int64_t>(int64_t(v.TopOffset) + bytes, 0, last));
}

void pullCursorIntoView(TViewState& v, uint32_t viewEnd, uint32_t lastRowStart) {
  if (v.CursorOffset < v.TopOffset)
    v.CursorOffset += (v.TopOffset - v.CursorOffset) & 15;
  else if (v.CursorOffset >= viewEnd)
    v.CursorOffset = lastRowStart;
}

TWheelSteps wheelSteps(int16_t& sum, int32_t delta, bool leftHeld, bool rightHeld) {
  // The sum is kept as an int16_t, so it is clamped to that range before the steps are taken out.
  int32_t s = std::clamp<int32_t>(sum + delta, INT16_MIN, INT16_MAX);
  TWheelSteps steps;
  if (rightHeld) {
    // Division truncates toward zero and the remainder keeps its sign, so partial notches in
    // either direction carry over. Sum 0 plus delta 250 gives bytes -2 and leaves 10.
    steps.bytes = -(s / kWheelNotch);
    s %= kWheelNotch;
  } else {
    const int32_t step = leftHeld ? kWheelNotch : kWheelLine;
    // Delta -75 with a step of 30 gives linesUp -2 and leaves -15 for the next call.
    steps.linesUp = s / step;
    s %= step;
  }
  sum = int16_t(s);
  return steps;
}

}  // namespace ryx

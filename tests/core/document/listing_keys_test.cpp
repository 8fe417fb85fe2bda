/*
 * Checks the functions behind the listing's keys. keyResponse turns a key, the view state and Ctrl
 * into an action with its scroll code, byte shift or command. shiftTop and pullCursorIntoView keep
 * the top and the cursor inside their bounds. wheelSteps turns wheel deltas into lines or bytes,
 * carrying the remainder in a running sum.
 */
#include <gtest/gtest.h>

#include "core/document/command_ids.h"
#include "core/document/listing_keys.h"

namespace ryx {
namespace {

TEST(ListingKeys, KeysScrollShiftOrSwitchTheView) {
  struct Case { ListingKey key; uint32_t hex, bits; KeyAction action; ScrollCode scroll; int32_t bytes; uint32_t command; };
  // With no cursor state set, arrows scroll or shift the top by one byte; Tab gives CM_HEXMODE out
  // of the disassembly whatever Bits is, and in hex mode picks CM_MODE32 or CM_MODE16 from Bits.
  const Case cases[] = {
      {ListingKey::PageUp, 0, 32, KeyAction::Scroll, ScrollCode::PageUp, 0, 0},
      {ListingKey::PageDown, 1, 32, KeyAction::Scroll, ScrollCode::PageDown, 0, 0},
      {ListingKey::Home, 0, 32, KeyAction::Scroll, ScrollCode::Top, 0, 0},
      {ListingKey::End, 0, 32, KeyAction::Scroll, ScrollCode::Bottom, 0, 0},
      {ListingKey::Up, 0, 32, KeyAction::Scroll, ScrollCode::LineUp, 0, 0},
      {ListingKey::Down, 0, 32, KeyAction::Scroll, ScrollCode::LineDown, 0, 0},
      {ListingKey::Left, 0, 32, KeyAction::ShiftTop, ScrollCode::EndScroll, -1, 0},
      {ListingKey::Right, 1, 32, KeyAction::ShiftTop, ScrollCode::EndScroll, 1, 0},
      {ListingKey::Tab, 0, 32, KeyAction::Command, ScrollCode::EndScroll, 0, CM_HEXMODE},
      {ListingKey::Tab, 0, 16, KeyAction::Command, ScrollCode::EndScroll, 0, CM_HEXMODE},
      {ListingKey::Tab, 1, 32, KeyAction::Command, ScrollCode::EndScroll, 0, CM_MODE32},
      {ListingKey::Tab, 1, 16, KeyAction::Command, ScrollCode::EndScroll, 0, CM_MODE16},
      {ListingKey::Backspace, 0, 32, KeyAction::Command, ScrollCode::EndScroll, 0, CM_UNDO},
      {ListingKey::Space, 1, 32, KeyAction::Command, ScrollCode::EndScroll, 0, CM_SHOWNEXTINSTRUCTION},
      {ListingKey::Other, 0, 32, KeyAction::None, ScrollCode::EndScroll, 0, 0},
  };
  for (const Case& c : cases) {
    TViewState v;
    v.HexMode = c.hex;
    v.Bits = c.bits;
    TKeyResponse k = keyResponse(c.key, v);
    SCOPED_TRACE(int(c.key));
    EXPECT_EQ(k.action, c.action);
    EXPECT_EQ(k.scroll, c.scroll);
    EXPECT_EQ(k.bytes, c.bytes);
    EXPECT_EQ(k.command, c.command);
  }
}

TEST(ListingKeys, ArrowsMoveTheCursorUnlessCtrlIsHeld) {
  struct Case { ListingKey key; uint32_t cursorState; bool ctrl; KeyAction action; CursorKey cursor; };
  // A cursor state of 1 or 2 turns the four arrows into cursor moves; Ctrl or state 0 gives the
  // plain scroll and shift actions back, and other keys are unaffected.
  const Case cases[] = {
      {ListingKey::Left, 1, false, KeyAction::MoveCursor, CursorKey::Left},
      {ListingKey::Right, 2, false, KeyAction::MoveCursor, CursorKey::Right},
      {ListingKey::Up, 1, false, KeyAction::MoveCursor, CursorKey::Up},
      {ListingKey::Down, 1, false, KeyAction::MoveCursor, CursorKey::Down},
      {ListingKey::Left, 1, true, KeyAction::ShiftTop, CursorKey::Left},
      {ListingKey::Down, 1, true, KeyAction::Scroll, CursorKey::Left},
      {ListingKey::Down, 0, false, KeyAction::Scroll, CursorKey::Left},
      {ListingKey::PageDown, 1, false, KeyAction::Scroll, CursorKey::Left},
      {ListingKey::Backspace, 1, false, KeyAction::Command, CursorKey::Left},
  };
  for (const Case& c : cases) {
    TViewState v;
    v.CursorState = c.cursorState;
    const TKeyResponse k = keyResponse(c.key, v, c.ctrl);
    SCOPED_TRACE(testing::Message() << int(c.key) << " cursor " << c.cursorState << " ctrl " << c.ctrl);
    EXPECT_EQ(k.action, c.action);
    // The cursor field matters only for cursor moves.
    if (k.action == KeyAction::MoveCursor) EXPECT_EQ(k.cursor, c.cursor);
  }
}

TEST(ListingKeys, TopShiftsStayOnTheFile) {
  struct Case { uint32_t size, top; int64_t bytes; uint32_t expected; };
  // 5-1 gives 4, 0-1 stays 0, 0xFE+1 gives the last byte 0xFF and 0xFF+1 stays there, an empty
  // file keeps 0, and 5-1000 clamps at 0 instead of wrapping.
  const Case cases[] = {{0x100, 5, -1, 4}, {0x100, 0, -1, 0}, {0x100, 0xFE, 1, 0xFF},
                        {0x100, 0xFF, 1, 0xFF}, {0, 0, 1, 0}, {0x100, 5, -1000, 0}};
  for (const Case& c : cases) {
    TViewState v;
    v.FileSize = c.size;
    v.TopOffset = c.top;
    shiftTop(v, c.bytes);
    EXPECT_EQ(v.TopOffset, c.expected) << c.size << " " << c.top << " " << c.bytes;
  }
}

TEST(ListingKeys, CursorIsPulledIntoTheShiftedView) {
  struct Case { uint32_t top, cursor, expected; };
  // The view's rows end at 0x200, the last row starts at 0x1F8.
  const Case cases[] = {{0x101, 0x100, 0x101}, {0x101, 0x150, 0x150}, {0x101, 0x200, 0x1F8}, {0x101, 0x250, 0x1F8}};
  // A cursor above the top moves to the top, one at or past the view's end moves to the last row's
  // start, and one inside stays.
  for (const Case& c : cases) {
    TViewState v;
    v.TopOffset = c.top;
    v.CursorOffset = c.cursor;
    pullCursorIntoView(v, 0x200, 0x1F8);
    EXPECT_EQ(v.CursorOffset, c.expected) << std::hex << c.cursor;
  }
}

TEST(ListingKeys, WheelNotchesBecomeLinesOrBytes) {
  struct Case { const char* name; int16_t sum; int32_t delta; bool left, right; int32_t lines, bytes; int16_t rest; };
  // A notch is 120: four lines, or one with the left button held; with the right button a notch is
  // one byte, up meaning back. Leftovers carry at 30 per line: 20+20=40 gives one line and 10
  // left, and -20-50=-70 gives -2 and -10 left; 10-250=-240 is two bytes forward.
  const Case cases[] = {
      {"notch up: four lines", 0, 120, false, false, 4, 0, 0},
      {"notch down: four lines", 0, -120, false, false, -4, 0, 0},
      {"left held: one line", 0, 120, true, false, 1, 0, 0},
      {"small deltas add up", 20, 20, false, false, 1, 0, 10},
      {"small deltas down", -20, -50, false, false, -2, 0, -10},
      {"right held: one byte back", 0, 120, false, true, 0, -1, 0},
      {"right held: bytes forward", 10, -250, false, true, 0, 2, 0},
      {"right held: part of a notch waits", 0, 60, false, true, 0, 0, 60},
      {"the sum saturates", 32760, 120, false, false, 1092, 0, 7},
  };
  for (const Case& c : cases) {
    // The sum is int16_t, so 32760+120 saturates at 32767: 1092 lines of 30 make 32760, leaving 7.
    int16_t sum = c.sum;
    TWheelSteps s = wheelSteps(sum, c.delta, c.left, c.right);
    EXPECT_EQ(s.linesUp, c.lines) << c.name;
    EXPECT_EQ(s.bytes, c.bytes) << c.name;
    EXPECT_EQ(sum, c.rest) << c.name;
  }
}

}  // namespace
}  // namespace ryx

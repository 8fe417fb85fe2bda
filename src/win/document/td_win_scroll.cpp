// The listing's scroll bar, keys and wheel: the window reads its input and
// carries out what the scroll, key and wheel rules decide.
#include "core/document/command_ids.h"
#include "core/document/listing_keys.h"
#include "core/document/view_modes.h"
#include "core/ui/prompt.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"
#include "win/shell/globals.h"

namespace ryx::win {
namespace {

// The wheel's running sum, shared by every window that scrolls with it.
int16_t WheelSum = 0;

// Returns false for any request not listed, leaving code unset, so EvVScroll then skips the
// scroll.
bool ScrollCodeOf(WORD request, ScrollCode& code) {
  switch (request) {
    case SB_LINEUP: code = ScrollCode::LineUp; return true;
    case SB_LINEDOWN: code = ScrollCode::LineDown; return true;
    case SB_PAGEUP: code = ScrollCode::PageUp; return true;
    case SB_PAGEDOWN: code = ScrollCode::PageDown; return true;
    case SB_THUMBPOSITION: code = ScrollCode::ThumbPosition; return true;
    case SB_THUMBTRACK: code = ScrollCode::ThumbTrack; return true;
    case SB_TOP: code = ScrollCode::Top; return true;
    case SB_BOTTOM: code = ScrollCode::Bottom; return true;
    case SB_ENDSCROLL: code = ScrollCode::EndScroll; return true;
  }
  return false;
}

// Keys not listed become Other, and keyResponse decides what that key does.
ListingKey ListingKeyOf(WPARAM vk) {
  switch (vk) {
    case VK_TAB: return ListingKey::Tab;
    case VK_PRIOR: return ListingKey::PageUp;
    case VK_NEXT: return ListingKey::PageDown;
    case VK_HOME: return ListingKey::Home;
    case VK_END: return ListingKey::End;
    case VK_UP: return ListingKey::Up;
    case VK_DOWN: return ListingKey::Down;
    case VK_LEFT: return ListingKey::Left;
    case VK_RIGHT: return ListingKey::Right;
    case VK_BACK: return ListingKey::Backspace;
    case VK_SPACE: return ListingKey::Space;
  }
  return ListingKey::Other;
}

}  // namespace

// Gathers the request and the listing context, and lets scrollListing decide the move; this method
// only applies the outcome to the bar, the message box and the paint.
void TDWin::Scroll(ScrollCode code, int32_t thumbPosition) {
  const TListingContext listing = document_.listing();
  if (!listing.ok()) return;
  TScrollRequest r;
  r.code = code;
  r.barPosition = GetScrollPos(hwnd_, SB_VERT);
  r.thumbPosition = thumbPosition;
  // The thumb position in the message has only 16 bits, so while the thumb is dragged the full
  // track position is read. Without pGetScrollInfo, r.track keeps its default; Failed tells
  // scrollListing that nInTrackPos holds only the zero from initialisation.
  if (code == ScrollCode::ThumbTrack && pGetScrollInfo) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_TRACKPOS;
    r.track = pGetScrollInfo(hwnd_, SB_VERT, &si) ? TrackRead::Read : TrackRead::Failed;
    r.trackPosition = si.nTrackPos;
  }
  // src is a local whose address goes into the context, so it must outlive the scrollListing call
  // below.
  const TLineSources src = listing.sources();
  TScrollContext c;
  c.wholeLines = listing_.WholeLines();
  c.cursorFollows = app_.Settings().Cursor_follow_view != 0;
  c.src = &src;
  c.fmt = lineFormatOf(ListingView(), document_.image(), app_.Settings());

  TScrollOutcome out = scrollListing(View(), r, c);
  // The range is set before the position so that the new position falls inside the new range.
  if (out.setRange) SetScrollRange(hwnd_, SB_VERT, 0, out.rangeMax, FALSE);
  if (out.setPosition) SetScrollPos(hwnd_, SB_VERT, out.position, TRUE);
  if (out.message) showMessage(*out.message, hwnd_);
  if (out.repaint) Repaint();
}

// Moves the top by a byte count and only syncs the bar; callers repaint themselves.
void TDWin::ShiftTop(int64_t bytes) {
  shiftTop(View(), bytes);
  SetScrollPos(hwnd_, SB_VERT, scrollPosition(View()), TRUE);
}

LRESULT TDWin::EvVScroll(WPARAM wp, LPARAM) {
  ScrollCode code;
  if (document_.loaded() && ScrollCodeOf(LOWORD(wp), code)) Scroll(code, HIWORD(wp));
  return 0;
}

LRESULT TDWin::EvKeyDown(WPARAM wp, LPARAM) {
  // Ctrl is tracked in the view between key down and key up, because keyResponse needs it and the
  // key-down message for the other key does not carry it.
  if (wp == VK_CONTROL) {
    View().CtrlHeld = true;
    return 0;
  }
  const TKeyResponse k = keyResponse(ListingKeyOf(wp), View(), View().CtrlHeld);
  switch (k.action) {
    case KeyAction::Scroll:
      if (document_.loaded()) Scroll(k.scroll);
      break;
    case KeyAction::ShiftTop:
      if (!document_.loaded()) break;
      ShiftTop(k.bytes);
      // Needs at least two line slots, because the cursor is pulled in against the offsets of the
      // last and second-to-last lines on screen.
      if (View().CursorState && listing_.Screen().LineSlots >= 2)
        pullCursorIntoView(View(), listing_.Screen().LineOffsets[listing_.Screen().LineSlots - 1], listing_.Screen().LineOffsets[listing_.Screen().LineSlots - 2]);
      Repaint();
      break;
    // Commands run even without a loaded file; only the moves need one.
    case KeyAction::Command: Command(k.command); break;
    case KeyAction::MoveCursor:
      if (document_.loaded()) MoveCursor(k.cursor);
      break;
    case KeyAction::None: break;
  }
  return 0;
}

LRESULT TDWin::EvKeyUp(WPARAM wp, LPARAM) {
  if (wp == VK_CONTROL) View().CtrlHeld = false;
  return 0;
}

LRESULT TDWin::EvMouseWheel(WPARAM wp, LPARAM) {
  PressedButton = -1;
  const WORD keys = GET_KEYSTATE_WPARAM(wp);
  const TWheelSteps steps = wheelSteps(WheelSum, GET_WHEEL_DELTA_WPARAM(wp), keys & MK_LBUTTON, keys & MK_RBUTTON);
  if (!document_.loaded()) return 0;
  if (steps.bytes) {
    ShiftTop(steps.bytes);
    Repaint();
  }
  // Only one of these loops runs: a positive linesUp scrolls up that many lines and a negative one
  // scrolls down; for example, -3 gives three LineDown scrolls.
  for (int32_t i = 0; i < steps.linesUp; ++i) Scroll(ScrollCode::LineUp);
  for (int32_t i = 0; i > steps.linesUp; --i) Scroll(ScrollCode::LineDown);
  return 0;
}

}  // namespace ryx::win

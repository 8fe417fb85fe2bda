// The editing cursor: the arrow keys move it, typing writes the file's bytes
// under it (each byte one change the undo history records), and every paint
// draws it with its address (and in the hex dump its value) in the status
// bar. The rules live in the core; this file reads input and draws.
#include <windowsx.h>

#include <algorithm>

#include "core/document/listing_cursor.h"
#include "core/document/listing_typing.h"
#include "core/document/view_modes.h"
#include "core/document/undo_history.h"
#include "core/listing/cursor_cells.h"
#include "core/listing/row_colours.h"
#include "core/settings/settings.h"
#include "core/ui/prompt.h"
#include "win/document/td_win.h"
#include "win/listing/listing_painter.h"
#include "win/shell/app.h"

namespace ryx::win {
namespace {

// The file byte a typed character stands for, in the listing's code page.
bool TypedByte(WPARAM ch, uint8_t& out) {
  if (ch < 0x80) {
    out = uint8_t(ch);
    return true;
  }
  const wchar_t wide = wchar_t(ch);
  char narrow[4];
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(1252, 0, &wide, 1, narrow, sizeof narrow, nullptr, &lossy);
  if (n != 1 || lossy) return false;
  out = uint8_t(narrow[0]);
  return true;
}

}  // namespace

void TDWin::SetupKeyboard() {
  OnMessage(WM_CHAR, &TDWin::EvChar);
  OnMessage(WM_SETFOCUS, &TDWin::EvSetFocus);
  OnMessage(WM_KILLFOCUS, &TDWin::EvKillFocus);
  OnMessage(WM_LBUTTONDBLCLK, &TDWin::EvLButtonDblClk);
  OnMessage(WM_MOUSEMOVE, &TDWin::EvMouseMove);
  OnMessage(WM_MOUSELEAVE, &TDWin::EvMouseLeave);
}

void TDWin::MoveCursor(CursorKey key) {
  TViewState& v = View();
  bool topMoved;
  {
    const TListingContext listing = document_.listing();
    if (!listing.ok()) return;
    const TImageInfo& image = document_.image();
    const TListingView view = ListingView();
    const TLineSources src = listing.sources();
    TScrollContext scroll;
    scroll.wholeLines = listing_.WholeLines();
    scroll.cursorFollows = app_.Settings().Cursor_follow_view != 0;
    scroll.src = &src;
    scroll.fmt = lineFormatOf(view, image, app_.Settings());
    if (v.HexMode) {
      topMoved = moveHexCursor(v, key, scroll);
    } else {
      const TListingWindow window = listing_.Grid();
      TCodeCursorContext c;
      c.scroll = scroll;
      c.lineOffsets = listing_.Screen().LineOffsets.data();
      c.lineSlots = listing_.Screen().LineSlots;
      c.rowsToNextLine = [&](uint32_t line) {
        return rowsToNextLine(src, view, scroll.fmt, listing.extras(), window, line);
      };
      c.viewEnd = [&](uint32_t top) {
        TListingScreen layout;
        layout.resize(listing_.Screen().LineSlots);
        layout.paint(src, view, scroll.fmt, listing.extras(), window, top);
        return layout.LineOffsets[layout.LineSlots - 1];
      };
      topMoved = moveCodeCursor(v, key, c);
    }
  }
  if (topMoved) SetScrollPos(hwnd_, SB_VERT, scrollPosition(v), TRUE);
  Repaint();
}

LRESULT TDWin::EvChar(WPARAM wp, LPARAM) {
  PressedButton = -1;
  TViewState& v = View();
  uint8_t typed;
  if (!document_.loaded() || !v.CursorState || !TypedByte(wp, typed)) return 0;
  uint8_t current;
  {
    TBlockLock lock(document_.block());
    if (!lock.bytes() || v.CursorOffset >= document_.fileSize()) return 0;
    current = lock.bytes()[v.CursorOffset];
  }
  const TTypedByte t = typedByte(v, typed, current);
  if (!t.write) return 0;
  if (!document_.ChangeMemory(t.offset, &t.value, 1)) {
    showMessage({kInvalidChangeText, kInvalidChangeCaption, MsgIcon::Exclamation}, hwnd_);
    return 0;
  }
  v.CursorOffset = t.nextOffset;
  v.CursorLowNibble = t.nextLowNibble;
  // Typing on past the last row scrolls it into view.
  const bool pastView = v.HexMode ? v.CursorOffset >= uint64_t(v.TopOffset) + kHexBytesPerRow * listing_.WholeLines()
                                  : listing_.Screen().LineSlots > 0 && v.CursorOffset >= listing_.Screen().LineOffsets[listing_.Screen().LineSlots - 1];
  if (pastView) Scroll(ScrollCode::LineDown);
  Repaint();
  return 0;
}

LRESULT TDWin::EvSetFocus(WPARAM, LPARAM) {
  listing_.SetFocused(true);
  if (View().CursorState) Repaint();
  return 0;
}

LRESULT TDWin::EvKillFocus(WPARAM, LPARAM) {
  listing_.SetFocused(false);
  if (View().CursorState) Repaint();
  return 0;
}

LRESULT TDWin::EvLButtonDblClk(WPARAM, LPARAM lp) {
  PressedButton = -1;
  const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  const int32_t row = listing_.RowAt(y);
  // Only on the address column.
  if (!document_.loaded() || row < 0 || x < listing_.CharWidth() || x >= 9 * listing_.CharWidth()) return 0;
  document_.toggleTraceLine(listing_.Screen().LineOffsets[row]);
  Repaint();
  return 0;
}

}  // namespace ryx::win

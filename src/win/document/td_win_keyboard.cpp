// The editing cursor: the arrow keys move it, typing writes the file's bytes
// under it (each byte one change the undo history records), and every paint
// draws it with its address (and in the hex dump its value) in the status
// bar. The rules live in the core; this file reads input and draws.
#include <windowsx.h>

#include <algorithm>

#include "core/document/listing_cursor.h"
#include "core/document/listing_typing.h"
#include "core/document/view_modes.h"
#include "core/editing/undo_history.h"
#include "core/listing/cursor_cells.h"
#include "core/listing/row_colours.h"
#include "core/settings/settings.h"
#include "core/ui/prompt.h"
#include "win/document/td_win.h"
#include "win/listing/listing_painter.h"
#include "win/shell/app.h"

namespace ryx::win {
namespace {

// The cursor's colours while the window has no keyboard focus.
constexpr COLORREF kUnfocusedCursor = RGB(107, 107, 107);
constexpr COLORREF kUnfocusedCursorHint = RGB(213, 213, 213);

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

TListingWindow TDWin::ListingWindow() const {
  TListingWindow window;
  window.charWidth = CharWidth > 0 ? CharWidth : 1;
  window.lineHeight = LineHeight > 0 ? LineHeight : 1;
  window.columns = uint32_t(std::max(ClientWidth, 0) / window.charWidth);
  return window;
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
    scroll.wholeLines = WholeLines();
    scroll.cursorFollows = app_.Settings().Cursor_follow_view != 0;
    scroll.src = &src;
    scroll.fmt = lineFormatOf(view, image, app_.Settings());
    if (v.HexMode) {
      topMoved = moveHexCursor(v, key, scroll);
    } else {
      const TListingWindow window = ListingWindow();
      TCodeCursorContext c;
      c.scroll = scroll;
      c.lineOffsets = Screen.LineOffsets.data();
      c.lineSlots = Screen.LineSlots;
      c.rowsToNextLine = [&](uint32_t line) {
        return rowsToNextLine(src, view, scroll.fmt, listing.extras(), window, line);
      };
      c.viewEnd = [&](uint32_t top) {
        TListingScreen layout;
        layout.resize(Screen.LineSlots);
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
    showMessage(kInvalidChangeText, kInvalidChangeCaption, MsgIcon::Exclamation, MsgButtons::Ok, hwnd_);
    return 0;
  }
  v.CursorOffset = t.nextOffset;
  v.CursorLowNibble = t.nextLowNibble;
  // Typing on past the last row scrolls it into view.
  const bool pastView = v.HexMode ? v.CursorOffset >= uint64_t(v.TopOffset) + kHexBytesPerRow * WholeLines()
                                  : Screen.LineSlots > 0 && v.CursorOffset >= Screen.LineOffsets[Screen.LineSlots - 1];
  if (pastView) Scroll(ScrollCode::LineDown);
  Repaint();
  return 0;
}

LRESULT TDWin::EvSetFocus(WPARAM, LPARAM) {
  Focused = true;
  if (View().CursorState) Repaint();
  return 0;
}

LRESULT TDWin::EvKillFocus(WPARAM, LPARAM) {
  Focused = false;
  if (View().CursorState) Repaint();
  return 0;
}

LRESULT TDWin::EvLButtonDblClk(WPARAM, LPARAM lp) {
  PressedButton = -1;
  const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  if (!document_.loaded() || LineHeight <= 0 || y < 0) return 0;
  const uint32_t row = uint32_t(y / LineHeight);
  // Only on the address column.
  if (row >= Screen.RowCount || x < CharWidth || x >= 9 * CharWidth) return 0;
  document_.toggleTraceLine(Screen.LineOffsets[row]);
  Repaint();
  return 0;
}

void TDWin::DrawCursor(HDC dc) {
  const TViewState& v = View();
  TBlockLock lock(document_.block());
  if (!v.CursorState || !lock.bytes() || v.CursorOffset >= document_.fileSize()) return;
  const TColors& colors = app_.Settings().colors;
  const COLORREF cursor = Focused ? colors.Cursor : kUnfocusedCursor;
  const int cw = CharWidth > 0 ? CharWidth : 1;
  if (v.HexMode) {
    if (v.CursorOffset < v.TopOffset) return;
    const uint32_t distance = v.CursorOffset - v.TopOffset;
    const uint32_t row = distance / kHexBytesPerRow;
    if (row >= Screen.RowCount) return;
    const char* text = Screen.Rows[row].text;
    const THexCursorColumns col = hexCursorColumns(distance % kHexBytesPerRow);
    const int y = int(row) * LineHeight;
    const COLORREF hint = Focused ? colors.Cursor_hint : kUnfocusedCursorHint;
    const bool onDigits = v.CursorState == 1;
    const uint32_t digit = col.digits + (onDigits && v.CursorLowNibble ? 1 : 0);
    const int digits = onDigits && v.CursorLowNibble ? 1 : 2;
    DrawTextCells(dc, int(digit) * cw, y, text + digit, digits, cw, onDigits ? colors.Background : colors.Text,
              onDigits ? cursor : hint);
    DrawTextCells(dc, int(col.character) * cw, y, text + col.character, 1, cw,
              onDigits ? colors.Text : colors.Background, onDigits ? hint : cursor);
    app_.SetValueText(cursorValue(lock.bytes(), document_.fileSize(), v.CursorOffset), 0);
  } else {
    const int32_t row = cursorRow(Screen.LineOffsets.data(), Screen.LineSlots, v.CursorOffset);
    if (row < 0 || uint32_t(row) >= Screen.RowCount || Screen.Rows[row].kind != RowKind::Code) return;
    const uint32_t start = Screen.LineOffsets[row];
    const uint32_t end = rowLineEnd(Screen.LineOffsets.data(), Screen.LineSlots, uint32_t(row));
    const TCursorByteColumn col = cursorByteColumn(lock.bytes(), start, end, v.CursorOffset, v.CursorLowNibble != 0);
    uint32_t background = colors.Background;
    rowBackgroundColour(Screen.Rows[row].background, colors, background);
    const int y = row * LineHeight;
    // A long line's column shows the bytes around the cursor.
    if (col.scrolled)
      DrawTextCells(dc, int(kByteColumnStart) * cw, y, col.text, int(kByteColumnWidth), cw, colors.Text, background);
    DrawTextCells(dc, int(col.cursorColumn) * cw, y, col.text + (col.cursorColumn - kByteColumnStart), 1, cw,
              colors.Background, cursor);
  }
  app_.SetOffsetText(offsetToDisplay(v.CursorOffset));
}

}  // namespace ryx::win

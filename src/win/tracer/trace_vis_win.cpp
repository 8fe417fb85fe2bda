/*
 * Paints the trace visualisation as a bitmap with one pixel per state byte and one line per row,
 * scrolled vertically over the TTraceVis of the document's trace. The TTraceVis holds the first
 * shown row. Scrolling writes to it, and ShowFirstRow copies it back into the scroll bar and
 * shownFirstRow_. Closing hides the window, and Toggle shows or hides it.
 */
#include "win/tracer/trace_vis_win.h"

#include "core/ui/prompt.h"
#include "win/shell/globals.h"

namespace ryx::win {
namespace {

// An 8-bit picture whose pixels are the state bytes themselves.
struct TStatePicture {
  BITMAPINFOHEADER header;
  RGBQUAD palette[256];
};

// Built once on first use. The palette maps each byte value through paletteColour: the low byte
// goes to blue, the next to green and the third to red.
const TStatePicture& statePicture() {
  static const TStatePicture picture = [] {
    TStatePicture p = {};
    p.header.biSize = sizeof p.header;
    p.header.biWidth = LONG(TTraceVis::kRowBytes);
    p.header.biPlanes = 1;
    p.header.biBitCount = 8;
    p.header.biCompression = BI_RGB;
    p.header.biClrUsed = 256;
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = TTraceVis::paletteColour(uint8_t(i));
      p.palette[i] = {BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
    }
    return p;
  }();
  return picture;
}

uint32_t shownRows(const TTraceVis& vis) {
  // The rows from the first shown row to the end, capped at kShownRows.
  const uint32_t left = vis.rowCount() - uint32_t(vis.firstRow());
  return left < TTraceVis::kShownRows ? left : TTraceVis::kShownRows;
}

}  // namespace

TTraceVisWin::TTraceVisWin(HWND parent, TDocumentTrace& trace) : trace_(trace) {
  const uint32_t rows = trace.vis() ? trace.vis()->rowCount() : 0;
  Attr.parent = parent;
  Attr.title = L"追踪可视化 - <TAB> 键可开关下列的模式";
  Attr.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL;
  // The client area is one pixel per state byte wide and one pixel per row high, at most
  // kShownRows. A trace with no rows gives a client height of zero.
  RECT r = {0, 0, LONG(TTraceVis::kRowBytes), LONG(rows < TTraceVis::kShownRows + 1 ? rows : TTraceVis::kShownRows)};
  // The rectangle is adjusted without WS_VSCROLL, so the bar's width is added only when the rows
  // do not all fit.
  AdjustWindowRectEx(&r, Attr.style & ~WS_VSCROLL, FALSE, 0);
  Attr.width = r.right - r.left + (rows > TTraceVis::kShownRows ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  Attr.height = r.bottom - r.top;
  OnMessage(WM_PAINT, &TTraceVisWin::EvPaint);
  OnMessage(WM_PRINTCLIENT, &TTraceVisWin::EvPrintClient);
  OnMessage(WM_ERASEBKGND, &TTraceVisWin::EvEraseBkgnd);
  OnMessage(WM_VSCROLL, &TTraceVisWin::EvVScroll);
  OnMessage(WM_KEYUP, &TTraceVisWin::EvKeyUp);
  OnMessage(WM_CLOSE, &TTraceVisWin::EvClose);
}

void TTraceVisWin::SetupWindow() {
  const TTraceVis* vis = trace_.vis();
  // Thumb positions run from row 0 to the last valid first row.
  SetScrollRange(hwnd_, SB_VERT, 0, vis ? int(vis->maxFirstRow()) : 0, FALSE);
  ShowFirstRow();
}

void TTraceVisWin::Toggle() {
  ShowWindow(hwnd_, Shown() ? SW_HIDE : SW_SHOWNORMAL);
  // Shown() is read again after ShowWindow, so the refresh happens only when the window has just
  // been shown.
  if (Shown()) Refresh();
}

void TTraceVisWin::ShowFirstRow() {
  const TTraceVis* vis = trace_.vis();
  shownFirstRow_ = vis ? vis->firstRow() : 0;
  SetScrollPos(hwnd_, SB_VERT, shownFirstRow_, TRUE);
}

void TTraceVisWin::Refresh() {
  if (!Shown()) return;
  const TTraceVis* vis = trace_.vis();
  // The model's first row may have moved without a scroll here; the bar and shownFirstRow_ follow
  // it.
  if (vis && vis->firstRow() != shownFirstRow_) ShowFirstRow();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT TTraceVisWin::EvPaint(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  PaintTo(dc);
  EndPaint(hwnd_, &ps);
  return 0;
}

LRESULT TTraceVisWin::EvPrintClient(WPARAM wp, LPARAM) {
  PaintTo(reinterpret_cast<HDC>(wp));
  return 0;
}

void TTraceVisWin::PaintTo(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  const TTraceVis* vis = trace_.vis();
  const uint32_t rows = vis ? shownRows(*vis) : 0;
  if (rows > 0) {
    // A copy is made for each paint, because the height depends on how many rows are shown.
    TStatePicture picture = statePicture();
    picture.header.biHeight = -LONG(rows);  // top-down: file order
    // Copies rows lines of kRowBytes state bytes, starting at the first shown row; each byte picks
    // its palette colour.
    SetDIBitsToDevice(dc, 0, 0, TTraceVis::kRowBytes, rows, 0, 0, 0, rows, vis->rowStates(uint32_t(vis->firstRow())),
                      reinterpret_cast<const BITMAPINFO*>(&picture), DIB_RGB_COLORS);
  }
  // Below the last row, if the window is taller than the file.
  RECT rest = {0, LONG(rows), client.right, client.bottom};
  if (rest.bottom > rest.top) FillRect(dc, &rest, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

LRESULT TTraceVisWin::EvVScroll(WPARAM wp, LPARAM) {
  TTraceVis* vis = trace_.vis();
  if (!vis) return 0;
  int64_t row = vis->firstRow();
  switch (LOWORD(wp)) {
    // A line is 20 rows and a page is 160.
    case SB_LINEUP: row -= 20; break;
    case SB_LINEDOWN: row += 20; break;
    case SB_PAGEUP: row -= 160; break;
    case SB_PAGEDOWN: row += 160; break;
    case SB_THUMBTRACK: {
      // The track position is read through GetScrollInfo because it can exceed the 16 bits the
      // message carries; without that function the drag is ignored.
      if (!pGetScrollInfo) return 0;
      SCROLLINFO info = {};
      info.cbSize = sizeof info;
      info.fMask = SIF_TRACKPOS;
      if (!pGetScrollInfo(hwnd_, SB_VERT, &info)) {
        showMessage({"函数GetScrolllnfo没工作...", ""}, hwnd_);
        return 0;
      }
      row = info.nTrackPos;
      break;
    }
    default: return 0;
  }
  // The model takes the new row, and ShowFirstRow then reads back the row it kept, for the scroll
  // bar.
  vis->scrollTo(row);
  ShowFirstRow();
  InvalidateRect(hwnd_, nullptr, FALSE);
  return 0;
}

LRESULT TTraceVisWin::EvKeyUp(WPARAM wp, LPARAM lp) {
  // Only the release of Tab toggles the follow mode; other keys get the default handling.
  if (wp != VK_TAB) return DefaultProc(WM_KEYUP, wp, lp);
  if (TTraceVis* vis = trace_.vis()) vis->toggleFollowMode();
  return 0;
}

LRESULT TTraceVisWin::EvClose(WPARAM, LPARAM) {
  // The window is hidden, not destroyed, and Toggle shows it again.
  ShowWindow(hwnd_, SW_HIDE);
  return 0;
}

}  // namespace ryx::win

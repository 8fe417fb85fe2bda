/*
 * Holds the dump window's behaviour. The constructor makes either a captioned, scrollable popup or
 * a bare preview that never activates, and wires the messages. Each paint takes the document's
 * listing and builds page_, either from the file through dumpPage or from the trace's memory
 * through dumpMemoryPage. It draws each line as coloured runs in fixed-width cells, then widens
 * the window when the widest line does not fit. Keys, the scroll bar and the wheel all go through
 * Move. Move recomputes view_.topOffset with dumpMoved on the locked file bytes and syncs the bar.
 * view_ is the state that the paint, the scroll range and the moves share.
 */
#include "win/dump/dump_win.h"

#include <windowsx.h>

#include <algorithm>

#include "core/listing/coloured_runs.h"
#include "core/ui/prompt.h"
#include "core/listing/listing_view.h"
#include "win/listing/listing_painter.h"

namespace ryx::win {
namespace {

constexpr DWORD kScrollableStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL;
constexpr DWORD kPreviewStyle = WS_POPUP | WS_BORDER;

}  // namespace

TDumpWin::TDumpWin(const TDumpHost& host, const TDumpView& view, bool scrollable, const TDumpRect& place)
    : host_(host), view_(view), scrollable_(scrollable) {
  Attr.parent = host.parent;
  Attr.title = L"Dump Window - Press <TAB> to switch mode";
  Attr.style = scrollable ? kScrollableStyle : kPreviewStyle;
  // The preview is a tool window that never activates, so hovering in the listing keeps the focus
  // there.
  Attr.exStyle = scrollable ? 0 : WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
  Attr.x = place.left;
  Attr.y = place.top;
  Attr.width = place.width;
  Attr.height = place.height;
  OnMessage(WM_PAINT, &TDumpWin::EvPaint);
  OnMessage(WM_PRINTCLIENT, &TDumpWin::EvPrintClient);
  // Erasing is suppressed (EvEraseBkgnd returns 1) because PaintTo fills the whole client area
  // itself.
  OnMessage(WM_ERASEBKGND, &TDumpWin::EvEraseBkgnd);
  OnMessage(WM_KEYDOWN, &TDumpWin::EvKeyDown);
  OnMessage(WM_VSCROLL, &TDumpWin::EvVScroll);
  OnMessage(WM_MOUSEWHEEL, &TDumpWin::EvMouseWheel);
  OnMessage(WM_MOUSEACTIVATE, &TDumpWin::EvMouseActivate);
}

bool TDumpWin::Open() {
  if (!Create()) return false;
  ShowWindow(hwnd_, scrollable_ ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
  UpdateWindow(hwnd_);
  return true;
}

void TDumpWin::Close() {
  if (hwnd_) DestroyWindow(hwnd_);
}

void TDumpWin::SetupWindow() {
  // Only the scrollable kind has a bar to set up; SetScrollRange checks this too, for the calls
  // from Retarget and Tab.
  if (scrollable_) SetScrollRange();
}

void TDumpWin::SetScrollRange() {
  if (!scrollable_) return;
  const TDumpScrollRange r = dumpScrollRange(view_, host_.document.fileSize());
  // The fields are cbSize, fMask, nMin 0, nMax, nPage 0, nPos and nTrackPos; only the range and
  // the position are applied.
  SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_POS, 0, r.max, 0, r.position, 0};
  SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
}

void TDumpWin::Retarget(uint32_t top, uint32_t mark, bool hexMode) {
  view_.topOffset = top;
  view_.markOffset = mark;
  view_.hexMode = hexMode;
  // The new top and mode change the bar's range and position, so both are recomputed before the
  // repaint.
  SetScrollRange();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void TDumpWin::SetAddressKind(bool virtualOffsets) {
  view_.virtualOffsets = virtualOffsets;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void TDumpWin::BytesChanged(uint32_t offset, uint32_t count) {
  // A view of the trace's memory repaints on every change. A file view repaints only when
  // dumpShows finds the range in the page of the last paint. A closed window does nothing.
  if (hwnd_ && (view_.guestMemory || dumpShows(view_, page_, offset, count))) InvalidateRect(hwnd_, nullptr, FALSE);
}

void TDumpWin::TraceMoved() {
  if (hwnd_ && view_.guestMemory) InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT TDumpWin::EvPaint(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  PaintTo(dc);
  EndPaint(hwnd_, &ps);
  // The char width is clamped to at least 1. The width needed is the widest line's columns times
  // the char width plus 5 pixels; for example, 70 columns at 8 px need 565. If the client area is
  // narrower, the window grows, and its invalidation brings a second paint at the new width.
  const int32_t charWidth = std::max(1, host_.listing.CharWidth());
  const int32_t needed = int32_t(page_.widestColumns) * charWidth + 5;
  RECT client;
  GetClientRect(hwnd_, &client);
  if (needed > client.right) WidenTo(needed);
  return 0;
}

LRESULT TDumpWin::EvPrintClient(WPARAM wp, LPARAM) {
  PaintTo(reinterpret_cast<HDC>(wp));
  return 0;
}

void TDumpWin::PaintTo(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  SetBkColor(dc, kBackground);
  // An opaque ExtTextOutW with no text fills the client rectangle with the background colour.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
  TDocument& doc = host_.document;
  const TListingContext listing = doc.listing();
  if (!listing.ok()) {
    // page_ is emptied so that Page() and BytesChanged do not read lines that are no longer drawn.
    page_ = {};
    showMessage({"Unable to lock memory!!!", "TDumpWin::Paint() : Memory error"}, hwnd_);
    return;
  }
  page_ = view_.guestMemory ? dumpMemoryPage(view_, doc.trace().guestBytes(listing.sources().image))
                            : dumpPage(view_, listing.sources(), host_.codeLineFormat());

  const TColors& colors = host_.settings.colors;
  const int32_t charWidth = std::max(1, host_.listing.CharWidth());
  const int32_t lineHeight = std::max(1, host_.listing.LineHeight());
  HGDIOBJ oldFont = SelectObject(dc, host_.listing.Font());
  TColourRun runs[kListingLineCapacity];
  for (size_t i = 0; i < page_.lines.size(); ++i) {
    const TDumpLine& line = page_.lines[i];
    const int32_t y = int32_t(i) * lineHeight;
    // A marked line gets its full row filled with the highlight first, and its runs use that
    // background unless their own code sets another.
    const COLORREF back = line.marked ? kHighlight : kBackground;
    if (line.marked) {
      RECT row = {0, y, client.right, y + lineHeight};
      SetBkColor(dc, back);
      ExtTextOutW(dc, 0, y, ETO_OPAQUE, &row, nullptr, 0, nullptr);
    }
    const uint32_t n = splitColouredRuns(line.text, runs, kListingLineCapacity);
    int32_t x = 0;
    for (uint32_t r = 0; r < n; ++r) {
      uint32_t runBack = back;
      // backgroundColour may replace runBack according to the run's code; otherwise the run keeps
      // the line's background.
      backgroundColour(runs[r].backgroundCode, runBack);
      DrawTextCells(dc, x, y, runs[r].text, int(runs[r].length), charWidth,
                    textColour(runs[r].textCode, colors), runBack);
      // Cells have a fixed width, so each run starts at its character count times the char width.
      x += int32_t(runs[r].length) * charWidth;
    }
  }
  SelectObject(dc, oldFont);
}

void TDumpWin::WidenTo(int32_t clientWidth) {
  RECT window, client;
  GetWindowRect(hwnd_, &window);
  GetClientRect(hwnd_, &client);
  // The window grows by exactly the missing client width; for example, a 341-px window with a
  // 325-px client that needs 400 becomes 341 + 400 - 325 = 416 wide. It is shifted left to stay
  // within the screen width, but never past 0.
  const int32_t width = (window.right - window.left) + clientWidth - client.right;
  const int32_t screen = GetSystemMetrics(SM_CXSCREEN);
  int32_t left = window.left;
  if (left + width > screen) left = std::max(0, screen - width);
  SetWindowPos(hwnd_, nullptr, left, window.top, width, window.bottom - window.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void TDumpWin::Move(DumpMove move, uint32_t thumb) {
  TDocument& doc = host_.document;
  // The lock is held through dumpMoved, which reads the file bytes. Without bytes, nothing moves.
  // Bits 16 in the document's view makes dumpMoved decode 16-bit code.
  TBlockLock lock(doc.block());
  if (!lock.bytes()) return;
  view_.topOffset = dumpMoved(view_, move, thumb, lock.bytes(), doc.fileSize(), doc.view.Bits == 16,
                             instructionSetOf(host_.settings));
  SetScrollPos(hwnd_, SB_VERT, dumpScrollRange(view_, doc.fileSize()).position, TRUE);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT TDumpWin::EvKeyDown(WPARAM wp, LPARAM) {
  switch (wp) {
    case VK_TAB:
      // Tab switches between hex rows and code. The range is recomputed because dumpScrollRange
      // reads view_.
      view_.hexMode = !view_.hexMode;
      SetScrollRange();
      InvalidateRect(hwnd_, nullptr, FALSE);
      break;
    case VK_ESCAPE: Close(); break;
    case VK_PRIOR: Move(DumpMove::PageUp); break;
    case VK_NEXT: Move(DumpMove::PageDown); break;
    case VK_UP: Move(DumpMove::LineUp); break;
    case VK_DOWN: Move(DumpMove::LineDown); break;
    case VK_HOME: Move(DumpMove::Top); break;
    case VK_END: Move(DumpMove::Bottom); break;
    case VK_LEFT: Move(DumpMove::ByteBack); break;
    case VK_RIGHT: Move(DumpMove::ByteOn); break;
    // Other keys go to the default handler, with lParam passed as 0.
    default: return DefaultProc(WM_KEYDOWN, wp, 0);
  }
  return 0;
}

LRESULT TDumpWin::EvVScroll(WPARAM wp, LPARAM) {
  switch (LOWORD(wp)) {
    case SB_LINEUP: Move(DumpMove::LineUp); break;
    case SB_LINEDOWN: Move(DumpMove::LineDown); break;
    case SB_PAGEUP: Move(DumpMove::PageUp); break;
    case SB_PAGEDOWN: Move(DumpMove::PageDown); break;
    case SB_TOP: Move(DumpMove::Top); break;
    case SB_BOTTOM: Move(DumpMove::Bottom); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The message carries only 16 bits of the position.
      SCROLLINFO si = {sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      if (!GetScrollInfo(hwnd_, SB_VERT, &si)) {
        showMessage({"GetScrollInfo didn't work...", "TDumpWin::EvVScroll()"}, hwnd_);
        break;
      }
      // A negative track position is clamped to 0 before it becomes an unsigned thumb.
      Move(DumpMove::Thumb, uint32_t(std::max(0, si.nTrackPos)));
      break;
    }
    default: break;
  }
  return 0;
}

LRESULT TDumpWin::EvMouseWheel(WPARAM wp, LPARAM) {
  const WORD keys = GET_KEYSTATE_WPARAM(wp);
  const TDumpWheel w =
      dumpWheel(wheel_, GET_WHEEL_DELTA_WPARAM(wp), (keys & MK_RBUTTON) != 0, (keys & MK_LBUTTON) != 0);
  // Each step is a separate Move. Byte steps run before line steps, and the sign gives the
  // direction; for example, lines -2 gives two LineUp moves.
  for (int32_t i = 0; i < std::abs(w.bytes); ++i) Move(w.bytes > 0 ? DumpMove::ByteOn : DumpMove::ByteBack);
  for (int32_t i = 0; i < std::abs(w.lines); ++i) Move(w.lines > 0 ? DumpMove::LineDown : DumpMove::LineUp);
  return 0;
}

LRESULT TDumpWin::EvMouseActivate(WPARAM wp, LPARAM lp) {
  // The preview stays behind the listing's focus.
  return scrollable_ ? DefaultProc(WM_MOUSEACTIVATE, wp, lp) : MA_NOACTIVATE;
}

}  // namespace ryx::win

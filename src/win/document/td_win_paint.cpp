// Painting the listing: the rows of the screen model from the top offset,
// with the names and the last scan's references, drawn in the listing font;
// the row state stays for the keys and the mouse.
#include "core/document/view_modes.h"
#include "core/tracer/trace_vis.h"
#include "core/ui/prompt.h"
#include "win/document/td_win.h"
#include "win/listing/listing_painter.h"
#include "win/shell/app.h"

namespace ryx::win {

TListingView TDWin::ListingView() const {
  TListingView view = listingViewOf(View(), app_.Settings().MarkBasedRelocations, ShowCodeReferences);
  view.markedPosition = PreviewMark();
  return view;
}

void TDWin::RepaintRowsAt(uint32_t offset) {
  if (!hwnd_ || offset == kNone) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  for (uint32_t i = 0; i < Screen.RowCount; ++i) {
    if (Screen.Rows[i].kind != RowKind::Code || Screen.Rows[i].offset != offset) continue;
    const RECT row = {0, LONG(i) * LineHeight, client.right, LONG(i + 1) * LineHeight};
    InvalidateRect(hwnd_, &row, FALSE);
  }
}

LRESULT TDWin::EvPaint(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  PaintTo(dc, ps.rcPaint);
  EndPaint(hwnd_, &ps);
  // Boxes wait until the paint is over: a box over a half-painted window
  // would ask for the same paint again.
  const std::vector<TMessage> faults = std::move(Screen.Faults);
  Screen.Faults.clear();
  for (const TMessage& fault : faults) showMessage(fault);
  if (TTraceVis* vis = document_.trace().recorded())
    for (const TMessage& fault : vis->takeFaults()) showMessage(fault);
  return 0;
}

LRESULT TDWin::EvPrintClient(WPARAM wp, LPARAM) {
  RECT r;
  GetClientRect(hwnd_, &r);
  PaintTo(reinterpret_cast<HDC>(wp), r);
  return 0;
}

void TDWin::PaintTo(HDC dc, const RECT& update) {
  RECT client;
  GetClientRect(hwnd_, &client);
  SetBkColor(dc, app_.Settings().colors.Background);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
  const TListingContext listing = document_.listing();
  if (!listing.ok()) return;

  if (HoverSpot >= 0 && uint32_t(HoverSpot) < Screen.HotSpotCount) {
    // The paint draws over the highlighted number.
    const POINT p = {Screen.HotSpots[HoverSpot].x, Screen.HotSpots[HoverSpot].y};
    if (PtInRect(&update, p)) HoverSpot = -2;
  }
  Screen.PaintWidth = uint32_t(client.right);
  TListingWindow window = ListingWindow();
  window.columns = uint32_t(client.right / window.charWidth);
  const TListingView view = ListingView();
  TViewState& v = View();
  Screen.paint(listing.sources(), view, lineFormatOf(view, document_.image(), app_.Settings()), listing.extras(),
               window, v.TopOffset);
  TraceLineY = Screen.TraceLineY;
  if (!v.HexMode && v.ClampCursorToView) {
    v.ClampCursorToView = 0;
    const uint32_t viewEnd = Screen.LineOffsets[Screen.LineSlots - 1];
    if (v.CursorOffset >= viewEnd && viewEnd > 0) v.CursorOffset = viewEnd - 1;
  }

  HGDIOBJ oldFont = SelectObject(dc, listingFont_);
  SetBkMode(dc, OPAQUE);
  DrawListingRows(dc, Screen, {window.charWidth, window.lineHeight, client.right}, app_.Settings().colors);
  if (v.CursorState) DrawCursor(dc);
  SelectObject(dc, oldFont);
}

}  // namespace ryx::win

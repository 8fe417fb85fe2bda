// Painting the listing: the rows of the screen model from the top offset,
// with the names and the last scan's references, drawn in the listing font;
// the row state stays for the keys and the mouse.
#include "core/document/view_modes.h"
#include "core/tracer/trace_vis.h"
#include "core/ui/prompt.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"

namespace ryx::win {

TListingView TDWin::ListingView() const {
  TListingView view = listingViewOf(View(), app_.Settings().MarkBasedRelocations, ShowCodeReferences);
  view.markedPosition = PreviewMark();
  return view;
}

LRESULT TDWin::EvPaint(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  PaintTo(dc, ps.rcPaint);
  EndPaint(hwnd_, &ps);
  // Boxes wait until the paint is over: a box over a half-painted window
  // would ask for the same paint again.
  for (const TMessage& fault : listing_.TakeFaults()) showMessage(fault);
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
  const TListingContext listing = document_.listing();
  TListingPane::TPaint paint;
  paint.listing = &listing;
  paint.view = ListingView();
  paint.format = lineFormatOf(paint.view, document_.image(), app_.Settings());
  paint.colors = &app_.Settings().colors;
  paint.fileSize = document_.fileSize();
  const TCursorReadout cursor = listing_.Paint(dc, client, update, paint, View());
  if (cursor.hasValue) app_.SetValueText(cursor.value, 0);
  if (cursor.shown) app_.SetOffsetText(offsetToDisplay(cursor.offset));
}

}  // namespace ryx::win

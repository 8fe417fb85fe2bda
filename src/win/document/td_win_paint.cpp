// Painting the listing: the rows of the screen model from the top offset,
// with the names and the last scan's references, drawn in the listing font;
// the row state stays for the keys and the mouse.
#include "core/document/view_modes.h"
#include "core/settings/settings.h"
#include "core/symbols/listing_annotations.h"
#include "win/document/td_win.h"
#include "win/listing/listing_painter.h"

namespace ryx::win {

TListingView TDWin::ListingView() const {
  return listingViewOf(*this, Settings.MarkBasedRelocations, ShowCodeReferences);
}

TLineSources TDWin::Sources(const uint8_t* image) const {
  TLineSources src;
  src.image = image;
  src.fileSize = FileSize;
  src.info = &ImageInfo;
  src.relocations = RelocationMarks && !RelocationMarks->empty() ? RelocationMarks.get() : nullptr;
  return src;
}

LRESULT TDWin::EvPaint(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  PaintTo(dc, ps.rcPaint);
  EndPaint(hwnd_, &ps);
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
  SetBkColor(dc, Settings.colors.Background);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
  TBlockLock lock(hImage.get());
  if (!lock.bytes()) return;

  if (HoverSpot >= 0 && uint32_t(HoverSpot) < Screen.HotSpotCount) {
    // The paint draws over the highlighted number.
    const POINT p = {Screen.HotSpots[HoverSpot].x, Screen.HotSpots[HoverSpot].y};
    if (PtInRect(&update, p)) HoverSpot = -2;
  }
  PaintWidth = uint32_t(client.right);
  TListingWindow window;
  window.charWidth = CharWidth > 0 ? CharWidth : 1;
  window.lineHeight = LineHeight > 0 ? LineHeight : 1;
  window.columns = uint32_t(client.right / window.charWidth);
  const TListingView view = ListingView();
  const TListingAnnotations annotations(ImageInfo, CommentStore, RefTables);
  Screen.paint(annotations.annotate(Sources(lock.bytes())), view, lineFormatOf(view, ImageInfo, Settings),
               annotations.extras(), window, TopOffset);
  TraceLineY = Screen.TraceLineY;
  if (!HexMode && ClampCursorToView) {
    ClampCursorToView = 0;
    const uint32_t viewEnd = Screen.LineOffsets[Screen.LineSlots - 1];
    if (CursorOffset >= viewEnd && viewEnd > 0) CursorOffset = viewEnd - 1;
  }

  HGDIOBJ oldFont = SelectObject(dc, ListingFont);
  SetBkMode(dc, OPAQUE);
  DrawListingRows(dc, Screen, {window.charWidth, window.lineHeight, client.right}, Settings.colors);
  SelectObject(dc, oldFont);
}

}  // namespace ryx::win

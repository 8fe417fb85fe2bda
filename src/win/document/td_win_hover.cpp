// The mouse over the listing's reference numbers: the number under the mouse
// is redrawn inverted, the one it left plainly, and the preview hook hears of
// each change. Leaving the window ends any hover.
#include <windowsx.h>

#include "core/listing/cursor_cells.h"
#include "core/navigation/listing_click.h"
#include "core/settings/settings.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"
#include "win/listing/listing_painter.h"

namespace ryx::win {

LRESULT TDWin::EvMouseMove(WPARAM, LPARAM lp) {
  if (!TrackingLeave) {
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd_, 0};
    TrackingLeave = TrackMouseEvent(&track) != FALSE;
  }
  Hover(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
  return 0;
}

LRESULT TDWin::EvMouseLeave(WPARAM, LPARAM) {
  TrackingLeave = false;
  Hover(-1, -1);
  return 0;
}

void TDWin::Hover(int32_t x, int32_t y) {
  const int32_t spot = hotSpotAt(Screen.HotSpots, Screen.HotSpotCount, x, y, LineHeight);
  if (spot == HoverSpot || (spot < 0 && HoverSpot < 0)) return;
  HDC dc = GetDC(hwnd_);
  HGDIOBJ oldFont = SelectObject(dc, listingFont_);
  if (HoverSpot >= 0 && uint32_t(HoverSpot) < Screen.HotSpotCount)
    DrawHotSpotNumber(dc, Screen.HotSpots[HoverSpot], false);
  if (spot >= 0) DrawHotSpotNumber(dc, Screen.HotSpots[spot], true);
  SelectObject(dc, oldFont);
  ReleaseDC(hwnd_, dc);
  HoverSpot = spot;
  if (HoverPreview) HoverPreview(spot >= 0 ? &Screen.HotSpots[spot] : nullptr);
}

void TDWin::DrawHotSpotNumber(HDC dc, const HotSpot& spot, bool highlight) {
  const TColors& colors = app_.Settings().colors;
  const std::string text = hotSpotNumberText(spot, View().Bits == 16, View().VirtualOffsets != 0);
  const COLORREF colour = hotSpotColour(spot, colors);
  const COLORREF plain = spot.y == TraceLineY ? colors.Hilight : colors.Background;
  DrawTextCells(dc, spot.x, spot.y, text.data(), int(text.size()), CharWidth > 0 ? CharWidth : 1,
                highlight ? colors.Background : colour, highlight ? colour : plain);
}

}  // namespace ryx::win

// The mouse over the listing's reference numbers: the number under the mouse
// is redrawn inverted, the one it left plainly, and the preview hook hears of
// each change. Leaving the window ends any hover.
#include <windowsx.h>

#include "win/document/td_win.h"
#include "win/shell/app.h"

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
  if (!listing_.Hover(hwnd_, x, y, app_.Settings().colors, View().Bits == 16, View().VirtualOffsets != 0)) return;
  if (HoverPreview) HoverPreview(listing_.HoveredSpot());
}

}  // namespace ryx::win

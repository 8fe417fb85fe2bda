/*
 * Paints one of the register dialog's toggle buttons from the state the caller passes. It draws
 * the face colour, a sunken or raised edge, the caption and, when focused, a focus rectangle.
 */
#include "win/tracer/fr_button.h"

namespace ryx::win {

void DrawFRButton(const DRAWITEMSTRUCT& item, bool on) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, on ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  wchar_t caption[8] = L"";
  // Captions longer than seven characters are cut.
  GetWindowTextW(item.hwndItem, caption, 8);
  // Pressed in, the caption moves with the face.
  if (on) OffsetRect(&r, 1, 1);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextW(dc, caption, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = item.rcItem;
    // The focus rectangle uses the unshifted item rectangle, inset by 3 pixels.
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace ryx::win

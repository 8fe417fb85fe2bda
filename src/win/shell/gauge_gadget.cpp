/*
 * A progress gauge. The value in thousandths fills green from the left, and a nonzero label is
 * drawn centred over both parts.
 */
#include "win/shell/gauge_gadget.h"

#include <string>

namespace ryx::win {

// Stores both values and repaints at once rather than waiting for the next paint.
void TGaugeGadget::Set(uint32_t v, uint32_t l) {
  value = v;
  label = l;
  Invalidate();
  Update();
}

SIZE TGaugeGadget::GetDesiredSize() {
  SIZE s = TGadget::GetDesiredSize();
  s.cx += LONG(extraWidth);
  return s;
}

// The value is clamped to 1000, with 5-pixel margins on each side. For example, width 110 and
// value 500 give 100*500/1000+5 = 55.
int TGaugeGadget::SplitX(int innerWidth, uint32_t v) {
  if (v > 1000) v = 1000;
  return int((int64_t(innerWidth) - 10) * v / 1000) + 5;
}

void TGaugeGadget::PaintContents(HDC dc) {
  RECT inner = GetInnerRect();
  int w = inner.right - inner.left, h = inner.bottom - inner.top;
  int split = SplitX(w, value);
  // Both parts are inset 3 pixels top and bottom and 5 at the ends, meeting at the split.
  RECT filled = {inner.left + 5, inner.top + 3, inner.left + split, inner.top + h - 3};
  RECT empty = {inner.left + split, inner.top + 3, inner.left + w - 5, inner.top + h - 3};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  // Empty rectangles are skipped. For example, value 0 gives split 5 and a filled part of no
  // width.
  if (filled.right > filled.left) FillRect(dc, &filled, green);
  DeleteObject(green);
  if (empty.right > empty.left) FillRect(dc, &empty, GetSysColorBrush(COLOR_3DFACE));

  uint32_t l = label;
  if (l == 0) return;
  std::wstring text = std::to_wstring(l);
  SIZE extent = {};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
  // Centred on the inner rectangle, whatever the split.
  int x = inner.left + (w - extent.cx) / 2, y = inner.top + (h - extent.cy) / 2;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // Drawn once per part, each clipped to it.
  for (const RECT& part : {filled, empty}) {
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &part, text.c_str(), UINT(text.size()), nullptr);
  }
}

}  // namespace ryx::win

/*
 * The main frame: after default non-client painting, the row under the menu bar is redrawn in the
 * 3D face colour.
 */
#include "win/shell/dframe.h"

namespace ryx::win {

LRESULT TDDecoratedFrame::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_NCPAINT) return TDecoratedFrame::WndProc(msg, wp, lp);
  // Default painting runs first, then a one-pixel line is drawn across the full window width.
  LRESULT r = DefaultProc(msg, wp, lp);
  HDC dc = GetWindowDC(hwnd_);
  RECT w;
  GetWindowRect(hwnd_, &w);
  // The row is frame, caption and menu heights minus one. For example, metrics of 4, 23 and 20
  // give row 46.
  int y = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) - 1;
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DFACE));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 0, y, nullptr);
  LineTo(dc, w.right - w.left, y);
  SelectObject(dc, old);
  DeleteObject(pen);
  ReleaseDC(hwnd_, dc);
  return r;
}

}  // namespace ryx::win

/*
 * Shows the register dialog's stack rows in an owner-drawn list. Attach sets up the list and its
 * scroll bar once, and Refresh moves the bar to the model's position and repaints. DrawItem asks
 * the TStackList for each row against the current registers.
 */
#include "win/tracer/stack_list_box.h"

#include "win/ui/text_convert.h"

namespace ryx::win {

int TStackListBox::Attach(HWND list, HWND bar, HFONT font) {
  list_ = list;
  bar_ = bar;
  font_ = font;
  // The item height from the template comes too early for the dialog to
  // answer; set it here.
  SendMessageW(list_, LB_SETITEMHEIGHT, 0, kRowHeight);
  // The items are empty placeholders; DrawItem takes each row's text from the model by item index.
  for (uint32_t i = 0; i < TStackList::kRows; ++i) SendMessageW(list_, LB_ADDSTRING, 0, 0);

  RECT outer, inner;
  GetWindowRect(list_, &outer);
  GetClientRect(list_, &inner);
  // Ten rows of 12 pixels plus the list's border: with a 2-pixel border at top and bottom, 120 + 4
  // = 124.
  const int height = int(TStackList::kRows) * kRowHeight + (outer.bottom - outer.top) - inner.bottom;
  MapWindowPoints(HWND_DESKTOP, GetParent(list_), reinterpret_cast<POINT*>(&outer), 2);
  SetWindowPos(list_, nullptr, 0, 0, outer.right - outer.left, height, SWP_NOMOVE | SWP_NOZORDER);
  RECT barRect;
  GetWindowRect(bar_, &barRect);
  MapWindowPoints(HWND_DESKTOP, GetParent(bar_), reinterpret_cast<POINT*>(&barRect), 2);
  // The bar keeps its x and width but takes the list's top and height.
  SetWindowPos(bar_, nullptr, barRect.left, outer.top, barRect.right - barRect.left, height, SWP_NOZORDER);
  // Three positions, 0 to 2.
  SetScrollRange(bar_, SB_CTL, 0, 2, FALSE);
  return outer.top + height;
}

void TStackListBox::Refresh() {
  if (!list_) return;
  SetScrollPos(bar_, SB_CTL, int(rows_.scrollBarPosition()), TRUE);
  // No erase is needed, because DrawItem fills each row's whole rectangle.
  InvalidateRect(list_, nullptr, FALSE);
}

void TStackListBox::DrawItem(const DRAWITEMSTRUCT& item) const {
  if (item.itemID >= TStackList::kRows) return;
  const TStackList::Row row = rows_.row(regs_, item.itemID);
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const COLORREF background = row.top ? RGB(0xDC, 0xE8, 0xFF) : RGB(0xFF, 0xFF, 0xFF);
  HBRUSH brush = CreateSolidBrush(background);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  HGDIOBJ old = SelectObject(dc, font_);
  SetBkColor(dc, background);
  SetTextColor(dc, RGB(0, 0, 0));
  r.left += 2;
  r.right -= 2;
  constexpr UINT kCell = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  DrawTextW(dc, Wide(row.addressText()).c_str(), -1, &r, DT_LEFT | kCell);
  DrawTextW(dc, Wide(row.valueText()).c_str(), -1, &r, DT_RIGHT | kCell);
  SelectObject(dc, old);
}

}  // namespace ryx::win

/*
 * Paints gadgets and sizes them from their border and, for text gadgets, from the bar font's
 * metrics. A bordered gadget reserves one border pixel plus kMargin on each side, which both
 * GetDesiredSize and GetInnerRect use. TTextGadget guards its text with a mutex so SetText may
 * come from any thread, and painting draws a copy read under the same lock.
 */
#include "win/ui/gadget.h"

#include "win/ui/gadget_window.h"
#include "win/ui/text_convert.h"
#include "win/ui/ui_thread.h"

namespace ryx::win {

SIZE TGadget::GetDesiredSize() {
  // E.g. with kMargin 2, a bordered gadget wants 6 pixels in each direction: 1 + 2 on both sides.
  int edge = border_ == TBorder::None ? 0 : 2 * (1 + kMargin);
  return {edge, edge};
}

RECT TGadget::GetInnerRect() const {
  RECT r = bounds_;
  if (border_ != TBorder::None) InflateRect(&r, -(1 + kMargin), -(1 + kMargin));
  return r;
}

void TGadget::Paint(HDC dc) {
  PaintBorder(dc);
  PaintContents(dc);
}

void TGadget::PaintBorder(HDC dc) {
  if (border_ == TBorder::None) return;
  if (border_ == TBorder::Plain) {
    FrameRect(dc, &bounds_, GetSysColorBrush(COLOR_WINDOWFRAME));
    return;
  }
  // Raised draws the top and left edges light and the bottom and right edges dark; Recessed swaps
  // the two pens.
  bool recessed = border_ == TBorder::Recessed;
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
  const RECT& r = bounds_;
  HGDIOBJ old = SelectObject(dc, recessed ? dark : light);
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right, r.top);
  SelectObject(dc, recessed ? light : dark);
  MoveToEx(dc, r.right - 1, r.top + 1, nullptr);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.left, r.bottom - 1);
  SelectObject(dc, old);
  DeleteObject(dark);
  DeleteObject(light);
}

void TGadget::Invalidate() {
  // Only the gadget's bounds are marked, without erasing; the gadget window paints the background
  // itself.
  if (Window && Window->GetHandle()) InvalidateRect(Window->GetHandle(), &bounds_, FALSE);
}

void TGadget::Update() {
  // Off the UI thread this does nothing, and the invalidated area waits for the next normal paint.
  if (Window && Window->GetHandle() && OnUiThread()) UpdateWindow(Window->GetHandle());
}

TTextGadget::TTextGadget(int id, TBorder border, TAlign align, int numChars, std::string text)
    : TGadget(id, border), align_(align), numChars_(numChars), text_(std::move(text)) {}

SIZE TTextGadget::GetDesiredSize() {
  SIZE s = TGadget::GetDesiredSize();
  TEXTMETRICW tm = {};
  // Without a window the metrics stay zero, so only the border part is returned.
  if (Window) Window->GetFontMetrics(tm);
  s.cx += numChars_ * tm.tmAveCharWidth;
  s.cy += tm.tmHeight;
  return s;
}

void TTextGadget::SetText(const std::string& utf8) {
  {
    std::lock_guard<std::mutex> lock(textLock_);
    // An unchanged text returns early with no repaint, and Invalidate runs only after the lock is
    // released.
    if (text_ == utf8) return;
    text_ = utf8;
  }
  Invalidate();
}

std::string TTextGadget::GetText() const {
  std::lock_guard<std::mutex> lock(textLock_);
  return text_;
}

void TTextGadget::PaintContents(HDC dc) {
  RECT r = GetInnerRect();
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  format |= align_ == TAlign::Right ? DT_RIGHT : align_ == TAlign::Center ? DT_CENTER : DT_LEFT;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  std::wstring text = Wide(GetText());
  DrawTextW(dc, text.c_str(), int(text.size()), &r, format);
}

}  // namespace ryx::win

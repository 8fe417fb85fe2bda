/*
 * Keeps an ordered list of gadgets in a child bar window, lays them out left to right, paints them
 * off screen and routes clicks to them. Insert and Remove keep each gadget's Window pointer in
 * step with the list and lay out again, as WM_SIZE does. A press captures the mouse for the gadget
 * under it. The release goes to that same gadget, together with whether it ended inside the
 * gadget's bounds.
 */
#include "win/ui/gadget_window.h"

#include <algorithm>

namespace ryx::win {
namespace {

// Starts from the system's status bar font. A positive point size replaces its height, converted
// at the screen's vertical DPI; e.g. 9 points at 96 DPI gives a height of -12.
HFONT CreateBarFont(int points) {
  NONCLIENTMETRICSW ncm = {};
  ncm.cbSize = sizeof ncm;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  LOGFONTW lf = ncm.lfStatusFont;
  if (points > 0) {
    HDC screen = GetDC(nullptr);
    lf.lfHeight = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
  }
  return CreateFontIndirectW(&lf);
}

}  // namespace

TGadgetWindow::TGadgetWindow(int fontPoints) : font_(CreateBarFont(fontPoints)) {
  Attr.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  Attr.x = Attr.y = Attr.width = Attr.height = 0;
}

TGadgetWindow::~TGadgetWindow() {
  // Gadgets still inserted lose their back pointer, so their Invalidate and Update calls stop
  // reaching this window.
  for (TGadget* g : shown_) g->Window = nullptr;
  DeleteObject(font_);
}

void TGadgetWindow::Insert(TGadget& gadget, TPlacement placement, TGadget* sibling) {
  if (Contains(gadget)) return;
  // With a sibling, Before takes the sibling's place and After goes just past it; a sibling not in
  // the list puts the gadget last. Without a sibling, Before means first and After means last.
  auto at = sibling ? std::find(shown_.begin(), shown_.end(), sibling)
                    : placement == TPlacement::Before ? shown_.begin() : shown_.end();
  if (sibling && at != shown_.end() && placement == TPlacement::After) ++at;
  shown_.insert(at, &gadget);
  gadget.Window = this;
  LayoutSession();
}

void TGadgetWindow::Remove(TGadget& gadget) {
  auto it = std::find(shown_.begin(), shown_.end(), &gadget);
  if (it == shown_.end()) return;
  // A removed gadget must not receive the pending button-up.
  if (captured_ == &gadget) captured_ = nullptr;
  shown_.erase(it);
  gadget.Window = nullptr;
  LayoutSession();
}

bool TGadgetWindow::Contains(const TGadget& gadget) const {
  return std::find(shown_.begin(), shown_.end(), &gadget) != shown_.end();
}

bool TGadgetWindow::CreateIn(HWND parent) {
  Attr.parent = parent;
  return Create();
}

void TGadgetWindow::GetFontMetrics(TEXTMETRICW& tm) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_);
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
}

int TGadgetWindow::GetDesiredHeight() {
  int height = 0;
  for (TGadget* g : shown_) height = std::max<int>(height, g->GetDesiredSize().cy);
  // The 4 extra pixels are the 2-pixel gaps above and below that the layout leaves.
  return height + 4;
}

void TGadgetWindow::LayoutSession() {
  RECT client = {};
  if (hwnd_) GetClientRect(hwnd_, &client);
  int fixed = 0;
  int wide = 0;
  for (TGadget* g : shown_) {
    if (g->WideAsPossible)
      ++wide;
    else
      fixed += g->GetDesiredSize().cx;
  }
  // E.g. a 300-pixel bar with two 24-pixel gadgets, one wide gadget and spacing 2: fixed is 48 + 4
  // = 52, spare is 300 - 4 - 52 = 244, and the wide gadget gets all 244.
  fixed += spacing_ * int(shown_.empty() ? 0 : shown_.size() - 1);
  int spare = std::max<int>(0, int(client.right) - 4 - fixed);
  int x = 2;
  for (TGadget* g : shown_) {
    // Several wide gadgets share the spare width equally; integer division leaves any remainder
    // unused at the right.
    int width = g->WideAsPossible ? spare / std::max(wide, 1) : g->GetDesiredSize().cx;
    g->SetBounds({x, 2, x + width, client.bottom - 2});
    // Without a handle only the bounds are stored; BoundsChanged waits for a later layout, such as
    // the one on WM_SIZE.
    if (hwnd_) g->BoundsChanged();
    x += width + spacing_;
  }
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

TGadget* TGadgetWindow::GadgetAt(POINT p) const {
  for (TGadget* g : shown_)
    if (PtInRect(&g->GetBounds(), p)) return g;
  return nullptr;
}

void TGadgetWindow::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  PaintTo(dc);
  EndPaint(hwnd_, &ps);
}

void TGadgetWindow::PaintTo(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  // Painted off screen so gauges and texts do not flicker.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  HGDIOBJ oldFont = SelectObject(mem, font_);
  FillRect(mem, &client, GetSysColorBrush(COLOR_3DFACE));
  for (TGadget* g : shown_) g->Paint(mem);
  BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
  SelectObject(mem, oldFont);
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
}

LRESULT TGadgetWindow::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Read as signed 16-bit values, so positions left of or above the window stay negative while the
  // mouse is captured.
  POINT p = {short(LOWORD(lp)), short(HIWORD(lp))};
  switch (msg) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_PRINTCLIENT:
      PaintTo(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      LayoutSession();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A double click counts as another press.
      captured_ = GadgetAt(p);
      if (captured_) {
        SetCapture(hwnd_);
        captured_->LButtonDown(p);
      }
      return 0;
    case WM_LBUTTONUP:
      if (captured_) {
        TGadget* g = captured_;
        // Cleared before ReleaseCapture and the gadget's handler, so anything they trigger sees no
        // stale capture.
        captured_ = nullptr;
        ReleaseCapture();
        g->LButtonUp(p, PtInRect(&g->GetBounds(), p) != 0);
      }
      return 0;
  }
  return TWindow::WndProc(msg, wp, lp);
}

// The status bar starts with one wide text gadget for messages, taking whatever width the others
// leave; spacing is set before the insert so the first layout uses it.
TStatusBar::TStatusBar() : message_(Own(std::make_unique<TTextGadget>(0, TBorder::Recessed, TAlign::Left, 0))) {
  spacing_ = 2;
  message_->WideAsPossible = true;
  Insert(*message_);
}

}  // namespace ryx::win

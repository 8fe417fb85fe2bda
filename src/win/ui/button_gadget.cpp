/*
 * Draws and drives a tool button. It loads the bitmap resource numbered like its command and sets
 * a pressed flag on mouse down. When the release comes inside the button, it posts WM_COMMAND with
 * its id to the gadget window's parent. Exclusive buttons use the gadget window's list to lift
 * their neighbours when one goes down; non-exclusive ones toggle on each click.
 */
#include "win/ui/button_gadget.h"

#include "win/ui/gadget_window.h"

namespace ryx::win {

TButtonGadget::TButtonGadget(int command, TButtonKind kind, TButtonState state)
    : TGadget(command), kind_(kind), state_(state) {
  // The bitmaps' greys become the system's 3-D colours.
  bitmap_ = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(command), IMAGE_BITMAP,
                                            0, 0, LR_LOADMAP3DCOLORS));
}

TButtonGadget::~TButtonGadget() {
  if (bitmap_) DeleteObject(bitmap_);
}

void TButtonGadget::SetButtonState(TButtonState state) {
  if (state == TButtonState::Down && kind_ == TButtonKind::Exclusive && Window) {
    const auto& all = Window->Gadgets();
    size_t me = 0;
    while (me < all.size() && all[me] != this) ++me;
    auto groupMember = [](TGadget* g) {
      auto* b = dynamic_cast<TButtonGadget*>(g);
      return b && b->kind_ == TButtonKind::Exclusive ? b : nullptr;
    };
    // The group is the unbroken run of exclusive buttons on each side of this one; each scan stops
    // at the first gadget that is not one. E.g. in A, B, separator, C, D, D going down lifts only
    // C. Lifting a neighbour does not recurse, since only Down scans.
    for (size_t i = me; i-- > 0 && groupMember(all[i]);) groupMember(all[i])->SetButtonState(TButtonState::Up);
    for (size_t i = me + 1; i < all.size() && groupMember(all[i]); ++i)
      groupMember(all[i])->SetButtonState(TButtonState::Up);
  }
  // Checked after the group is lifted, so setting Down on a button already down still lifts any
  // neighbour left down.
  if (state_ == state) return;
  state_ = state;
  Invalidate();
}

void TButtonGadget::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // A press begun before the change no longer counts as a click.
  pressed_ = false;
  Invalidate();
}

void TButtonGadget::LButtonDown(POINT) {
  if (!enabled_) return;
  pressed_ = true;
  Invalidate();
}

void TButtonGadget::LButtonUp(POINT, bool inside) {
  // pressed_ is set only on an enabled button, so a click needs a press there and a release inside
  // the bounds.
  const bool clicked = pressed_ && inside;
  pressed_ = false;
  Invalidate();
  if (!clicked || !Window) return;
  if (kind_ == TButtonKind::Exclusive) SetButtonState(TButtonState::Down);
  if (kind_ == TButtonKind::NonExclusive)
    SetButtonState(state_ == TButtonState::Down ? TButtonState::Up : TButtonState::Down);
  // Posted rather than sent, so the command runs after the mouse handling has returned.
  HWND frame = GetParent(Window->GetHandle());
  PostMessageW(frame, WM_COMMAND, MAKEWPARAM(GetId(), 0), 0);
}

void TButtonGadget::PaintContents(HDC dc) {
  RECT r = GetBounds();
  bool down = pressed_ || state_ == TButtonState::Down;
  // A latched-down button that is not being held shows a highlighted face inside its edge.
  if (state_ == TButtonState::Down && !pressed_) {
    RECT face = r;
    InflateRect(&face, -1, -1);
    FillRect(dc, &face, GetSysColorBrush(COLOR_3DHILIGHT));
  }
  DrawEdge(dc, &r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  if (!bitmap_) return;
  BITMAP bm = {};
  GetObjectW(bitmap_, sizeof bm, &bm);
  // The bitmap moves one pixel right and down while the button looks sunk.
  int shift = down ? 1 : 0;
  int x = r.left + (r.right - r.left - bm.bmWidth) / 2 + shift;
  int y = r.top + (r.bottom - r.top - bm.bmHeight) / 2 + shift;
  if (!enabled_) {
    DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap_), 0, x, y, bm.bmWidth, bm.bmHeight,
               DST_BITMAP | DSS_DISABLED);
    return;
  }
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap_);
  // The face colour of the bitmap shows the button beneath.
  TransparentBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, bm.bmWidth, bm.bmHeight, GetSysColor(COLOR_3DFACE));
  SelectObject(mem, old);
  DeleteDC(mem);
}

}  // namespace ryx::win

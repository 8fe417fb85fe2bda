/*
 * Hosts a drop-down list combo box in a gadget window. The control is created on the first bounds
 * change as a child of the bar, using the gadget id as its control id and the bar's font; later
 * bounds changes only move it.
 */
#include "win/ui/control_gadget.h"

#include "win/ui/gadget_window.h"

namespace ryx::win {

TComboGadget::TComboGadget(int id, int width, int dropHeight) : TGadget(id), width_(width), dropHeight_(dropHeight) {}

TComboGadget::~TComboGadget() {
  if (control_ && IsWindow(control_)) DestroyWindow(control_);
}

void TComboGadget::BoundsChanged() {
  const RECT& r = GetBounds();
  HWND bar = Window->GetHandle();
  HFONT font = Window->GetFont();
  if (!control_) {
    // The height given is the dropped list's height, and the width is always width_, whatever the
    // gadget's bounds.
    control_ = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, r.left,
                               r.top, width_, dropHeight_, bar, reinterpret_cast<HMENU>(INT_PTR(GetId())),
                               GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  } else {
    MoveWindow(control_, r.left, r.top, width_, dropHeight_, TRUE);
  }
}

}  // namespace ryx::win

// The register dialog's view of the guest stack: an owner-drawn list of ten
// rows, 12 pixels each (address and dword, ESP's row light blue), beside a
// scroll bar of three positions, over the core's TStackList.
#pragma once
#include <windows.h>

#include "core/tracer/fix_reg_form.h"

namespace ryx::win {

class TStackListBox {
 public:
  static constexpr int kRowHeight = 12;

  TStackListBox(const TStackList& rows, const TFixedRegs& regs) : rows_(rows), regs_(regs) {}
  // Takes the dialog's list and scroll bar and makes both ten rows high;
  // answers the list's bottom in the dialog's client coordinates.
  int Attach(HWND list, HWND bar, HFONT font);
  // The rows and the scroll bar as the model has them now.
  void Refresh();
  void DrawItem(const DRAWITEMSTRUCT& item) const;
  HWND Bar() const { return bar_; }

 private:
  const TStackList& rows_;
  const TFixedRegs& regs_;
  HWND list_ = nullptr;
  HWND bar_ = nullptr;
  HFONT font_ = nullptr;
};

}  // namespace ryx::win

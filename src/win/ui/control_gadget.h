// A gadget that hosts a child control (a combo box, for instance).
#pragma once
#include "win/ui/gadget.h"

namespace ryx::win {

class TComboGadget : public TGadget {
 public:
  explicit TComboGadget(int id = 0, int width = 160, int dropHeight = 200);
  ~TComboGadget() override;
  SIZE GetDesiredSize() override { return {width_, 22}; }
  // Creates or moves the control to the gadget's bounds.
  void BoundsChanged() override;
  HWND GetControl() const { return control_; }

 private:
  int width_;
  int dropHeight_;
  HWND control_ = nullptr;
};

}  // namespace ryx::win

// The about box.
#pragma once
#include "win/ui/dialog.h"

namespace ryx::win {

class TAboutDlg : public TDialog {
 public:
  explicit TAboutDlg(HWND parent);

 protected:
  void SetupWindow() override;
};

}  // namespace ryx::win

// The main frame, with the line under the menu bar drawn in the face colour
// so that the menu bar blends into the control bar.
#pragma once
#include "win/ui/frame.h"

namespace ryx::win {

class TDDecoratedFrame : public TDecoratedFrame {
 public:
  using TDecoratedFrame::TDecoratedFrame;

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

}  // namespace ryx::win

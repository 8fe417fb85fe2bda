// The status bar: a status text that worker threads set, and menu hints
// that show over it without losing it.
#pragma once
#include <cstdint>

#include "win/ui/gadget_window.h"

namespace ryx::win {

class TDStatusBar : public TStatusBar {
 public:
  TDStatusBar();
  ~TDStatusBar() override;
  void SetStatusText(const char* text);
  void SetHintText(const char* hint) override;
  std::string GetStatusText();
  bool HintShown();

 private:
  CRITICAL_SECTION lock_;  // guards the status text and the hint flag
  char statusText[260] = "";  // UTF-8, whole characters only
  uint32_t hintShown = 0;
};

}  // namespace ryx::win

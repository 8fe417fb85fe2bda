// The preferences dialog: fourteen colour swatches chosen through the colour
// dialog, three number fields, the switches, and the button that adds the
// file context-menu entry. OK checks the numbers; the owner's confirm
// function stores and applies what the dialog holds.
#pragma once
#include <array>
#include <functional>
#include <vector>

#include "core/settings/preferences.h"
#include "win/ui/dialog.h"

namespace ryx::win {

class TPrefDlg : public TDialog {
 public:
  // customColors: the process's custom colours, empty until the first choice.
  TPrefDlg(HWND parent, const TPreferences& shown, std::vector<uint32_t>& customColors,
           std::function<void(const TPreferences&)> confirm);
  const TPreferences& Preferences() const { return prefs_; }

 protected:
  void SetupWindow() override;
  INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void CmOk();
  void EvAddToAllFileTypes();
  void Paint();
  void ChooseColorAt(int32_t x, int32_t y);
  void ReadControls();

  TPreferences prefs_;
  std::vector<uint32_t>& customColors_;
  std::function<void(const TPreferences&)> confirm_;
  std::array<POINT, kPrefColorCount> SwatchOrigins{};
  int32_t SwatchWidth = 0;
  int32_t SwatchHeight = 0;
};

}  // namespace ryx::win

// The about box: version, credits, a picture and a web link. The link and
// the picture open the web address with the shell's "open" verb, so the
// user's own browser shows it; no command line is ever built from the registry.
#pragma once
#include <functional>
#include <string>

#include "win/ui/dialog.h"

namespace ryx::win {

constexpr const char* kWebAddress = "https://ryx-dasm.example.org";

class TAboutDlg : public TDialog {
 public:
  // open: how the web address is opened; the shell's open verb when empty.
  explicit TAboutDlg(HWND parent, std::function<void(const std::string& url)> open = {});
  ~TAboutDlg() override;
  bool LinkHovered() const { return hovered_; }

 protected:
  void SetupWindow() override;
  INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Paint();
  bool OverLink(POINT p) const { return PtInRect(&link_, p) != 0; }
  bool OverPicture(POINT p) const { return PtInRect(&picture_, p) != 0; }
  void MouseMoved(POINT p);

  std::function<void(const std::string& url)> open_;
  HBITMAP bitmap_ = nullptr;
  HFONT linkFont_ = nullptr;
  RECT picture_{};
  RECT link_{};
  bool hovered_ = false;
};

}  // namespace ryx::win

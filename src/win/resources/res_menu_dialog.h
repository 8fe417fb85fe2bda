// The menu-resource viewer: the image's menu resources, the chosen one as
// resource-script text, and for the item on the clicked line of the text the
// code that uses its identifier. Choosing a reference shows it in the listing.
#pragma once
#include <cstdint>
#include <vector>

#include "core/resources/menu_resources.h"
#include "win/resources/resource_view_host.h"
#include "win/ui/dialog.h"

namespace ryx::win {

class TShowResMenuDlg : public TDialog {
 public:
  TShowResMenuDlg(HWND parent, TResourceViewHost host, HFONT font);
  ~TShowResMenuDlg() override;
  bool IsOpen() const { return hwnd_ != nullptr; }

  void fillMenuList();
  void showMenu();
  // The references of the item on the text field's caret line.
  void showMenuReferences();
  void gotoMenuReference();

 protected:
  void SetupWindow() override;
  INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  static LRESULT CALLBACK MenuEditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp);
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }

  TResourceViewHost host_;
  HFONT font_;
  WNDPROC editProc_ = nullptr;
  std::vector<TMenuResource> menus_;
  std::vector<TMenuLine> lines_;  // the shown menu's lines: the line map
};

}  // namespace ryx::win

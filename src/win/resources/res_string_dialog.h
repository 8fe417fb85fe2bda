// The string-resource viewer: every string of the string tables with its
// identifier, the code that uses the chosen string's identifier (filtered by
// how it is used), a search through the strings, and the choice to list only
// the strings the code uses. Choosing a reference shows it in the listing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "win/resources/resource_view_host.h"
#include "win/ui/dialog.h"

namespace ryx::win {

class TShowResStringDlg : public TDialog {
 public:
  TShowResStringDlg(HWND parent, TResourceViewHost host);
  bool IsOpen() const { return hwnd_ != nullptr; }

  void fillStringList();
  void showStringReferences();
  void gotoStringReference();
  void findString();

 protected:
  void SetupWindow() override;
  INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
  bool Checked(int id) const { return IsDlgButtonChecked(hwnd_, id) == BST_CHECKED; }

  TResourceViewHost host_;
  std::vector<std::string> texts_;  // each listed string's text, without its id
};

}  // namespace ryx::win

// The name dialog: sets, edits or (emptied) removes the name of one address.
#pragma once
#include <string>

#include "win/ui/dialog.h"

namespace ryx::win {

class TCommentsDlg : public TDialog {
 public:
  // found: the address has the name text, shown for editing.
  TCommentsDlg(HWND parent, bool found, const std::string& text);
  // The field's text as OK left it, in the ANSI code page.
  const std::string& Text() const { return text_; }

 protected:
  void SetupWindow() override;

 private:
  void CmOk();

  bool found_;
  std::string text_;
};

}  // namespace ryx::win

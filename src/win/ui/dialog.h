// Dialogs from resources, modal or modeless, with the window's handler tables.
#pragma once
#include "win/ui/window.h"

namespace ryx::win {

class TDialog : public TWindow {
 public:
  TDialog(HWND parent, int resourceId) : parent_(parent), resourceId_(resourceId) {}
  ~TDialog() override;
  // Runs the dialog modally; the code it ended with.
  INT_PTR Execute();
  // Creates it modeless and shows it.
  bool CreateModeless();
  void CloseWindow(INT_PTR result);

 protected:
  // Dialog procedures answer TRUE for what they handled.
  virtual INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp);

 private:
  static INT_PTR CALLBACK StaticDialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND parent_;
  int resourceId_;
  bool modal_ = false;
};

}  // namespace ryx::win

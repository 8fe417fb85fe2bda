// The main frame: menu bar, a control bar on top, a status bar below and
// the client window in between. Commands go to the client first; a menu
// that opens greys the commands nobody handles and asks the client's
// enablers; the control bar's buttons and the menu bar's own commands ask
// them whenever the application is idle; menu hints (string resources
// numbered like the commands) go to the status bar.
#pragma once
#include <string>

#include "win/ui/gadget_window.h"
#include "win/ui/window.h"

namespace ryx::win {

class TDecoratedFrame : public TWindow {
 public:
  enum class TLocation { Top, Bottom };
  TDecoratedFrame(const std::wstring& title, TWindow& client);

  void Insert(TGadgetWindow& bar, TLocation location);
  void SetMenuResource(int id) { menuId_ = id; }
  void SetIconResource(int id) { iconId_ = id; }
  TWindow& GetClient() { return client_; }
  void Layout();
  // Greys or enables the control bar's buttons and the menu bar's own
  // commands as the client's enablers answer now; redraws a changed menu bar.
  void IdleAction();
  // Closing the main window ends the message loop, unless the application
  // itself is taking the window down.
  bool QuitOnDestroy = true;

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void SetupWindow() override;

 private:
  void MenuSelect(UINT id, UINT flags, HMENU menu);
  void UpdateCommandStates(HMENU popup);

  TWindow& client_;
  TGadgetWindow* top_ = nullptr;
  TStatusBar* bottom_ = nullptr;
  int menuId_ = 0;
  int iconId_ = 0;
};

}  // namespace ryx::win

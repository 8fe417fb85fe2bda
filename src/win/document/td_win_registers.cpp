// The fixed-register dialog of the document: F11 (126) shows or hides it,
// 127 (posted by a project load that fixes registers) shows it and never
// hides it. It edits the trace's context and repaints the listing.
#include "win/document/td_win.h"
#include "win/shell/app.h"

namespace ryx::win {

void TDWin::CmFixedRegisters() {
  if (FixRegDlg && FixRegDlg->Shown()) return FixRegDlg->Hide();
  CmShowFixedRegisters();
}

void TDWin::CmShowFixedRegisters() {
  if (!FixRegDlg) {
    TDApp* app = &app_;
    FixRegDlg = std::make_unique<TFixRegDlg>(
        hwnd_, document_.trace().regs(), [app] { return app->Settings().Auto_mode != 0; }, [this] { Repaint(); });
  }
  FixRegDlg->Show();
}

void TDWin::RefreshFixRegDlg() {
  if (FixRegDlg && FixRegDlg->Shown()) FixRegDlg->showValues();
}

}  // namespace ryx::win

// The preferences command: the dialog stores what it confirms in the holders
// and the settings file; the window then applies the new font at once, the
// colours on the repaint, and restarts the scan when its mode changed.
#include "win/document/td_win.h"
#include "win/prefs/pref_dialog.h"
#include "win/shell/app.h"

namespace ryx::win {

void TDWin::CmPreferences() {
  const uint32_t fontSize = app_.Settings().Font_size;
  const TProfileFile profile(app_.IniPath());
  TPrefDlg dialog(hwnd_, preferencesShown(app_.Settings(), profile), app_.CustomColors(),
                  [this](const TPreferences& p) { ApplyPreferences(p); });
  dialog.Execute();
  if (app_.Settings().Font_size != fontSize) {
    SetListingFont(app_.Settings().Font_size);
    listing_.FitRows();
    SetScrollBar(TRUE);
  }
  // Also after a cancel: the background is repainted from its holder.
  Repaint();
}

void TDWin::ApplyPreferences(const TPreferences& p) {
  TProfileFile profile(app_.IniPath());
  storePreferences(p, app_.Settings(), profile);
  if (p.ShowCodeReferences != (ShowCodeReferences != 0)) {
    ShowCodeReferences = p.ShowCodeReferences;
    Repaint();
  }
  if (p.ScanMode != (ScanMode_ != 0)) {
    ScanMode_ = p.ScanMode;
    if (document_.loaded()) StartCheckThread();
  }
}

}  // namespace ryx::win

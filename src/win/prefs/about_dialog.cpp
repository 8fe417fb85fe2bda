#include "win/prefs/about_dialog.h"

#include <cstdio>

#include "core/document/command_ids.h"
#include "core/settings/settings.h"

namespace ryx::win {

TAboutDlg::TAboutDlg(HWND parent) : TDialog(parent, IDD_ABOUT) {}

void TAboutDlg::SetupWindow() {
  wchar_t version[64];
  std::swprintf(version, 64, L"RYX-Dasm v%i.%.2i ALPHA", kVersionMajor, kVersionMinor);
  SetDlgItemTextW(hwnd_, IDC_ABOUT_VERSION, version);
}

}  // namespace ryx::win

/*
 * Drives the goto dialog against a shared TGotoMemory. Setup shows the remembered value and kind.
 * Each go reads the field and the radio buttons afresh and passes them to the callback. Cancel or
 * close stores them back before closing. OK runs the same handler as the go button, and that
 * handler never closes the dialog.
 */
#include "win/navigation/goto_dialog.h"

#include <cstdio>

#include "core/document/command_ids.h"
#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

// Indexed by GotoKind: memory_.kind picks the radio button, and Kind() maps the checked button
// back to a kind.
const int kKindButtons[] = {IDC_GOTO_FILEOFFSET, IDC_GOTO_RVA, IDC_GOTO_MEMADDRESS};

}  // namespace

TGotoDlg::TGotoDlg(HWND parent, TGotoMemory& memory, bool pe, TGo go)
    : TDialog(parent, IDD_GOTO), memory_(memory), pe_(pe), go_(std::move(go)) {
  OnCommand(IDC_GOTO_GO, &TGotoDlg::CmGo);
  OnCommand(IDOK, &TGotoDlg::CmGo);
  for (int id : kKindButtons) OnCommand(UINT(id), &TGotoDlg::CmKind);
}

void TGotoDlg::SetupWindow() {
  char text[16];
  std::snprintf(text, sizeof text, "%.8X", memory_.value);
  SetDlgItemTextA(hwnd_, IDC_GOTO_VALUE, text);
  CheckRadioButton(hwnd_, IDC_GOTO_FILEOFFSET, IDC_GOTO_MEMADDRESS, kKindButtons[memory_.kind]);
  SetPe(pe_);
}

void TGotoDlg::SetPe(bool pe) {
  pe_ = pe;
  // Before the window exists only pe_ is kept, and SetupWindow applies it later.
  if (!hwnd_) return;
  EnableWindow(GetDlgItem(hwnd_, IDC_GOTO_RVA), pe);
  EnableWindow(GetDlgItem(hwnd_, IDC_GOTO_MEMADDRESS), pe);
}

uint32_t TGotoDlg::Value() const {
  // Holds 28 characters plus the terminator; GetDlgItemTextA cuts longer text.
  char text[29] = "";
  GetDlgItemTextA(hwnd_, IDC_GOTO_VALUE, text, sizeof text);
  return readGotoValue(text);
}

GotoKind TGotoDlg::Kind() const {
  for (uint32_t k = 0; k < 3; ++k)
    if (IsDlgButtonChecked(hwnd_, kKindButtons[k]) == BST_CHECKED) return GotoKind(k);
  // With no button checked, the kind falls back to file offset.
  return kGotoFileOffset;
}

void TGotoDlg::CmKind() { SetFocus(GetDlgItem(hwnd_, IDC_GOTO_VALUE)); }

void TGotoDlg::CmGo() { go_(Value(), Kind()); }

void TGotoDlg::Remember() {
  memory_.value = Value();
  memory_.kind = Kind();
}

INT_PTR TGotoDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  if ((msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) || msg == WM_CLOSE) {
    Remember();
    CloseWindow(IDCANCEL);
    return TRUE;
  }
  return TDialog::DialogProc(msg, wp, lp);
}

}  // namespace ryx::win

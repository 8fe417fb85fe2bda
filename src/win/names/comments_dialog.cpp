/*
 * Edits one address's name. The field starts with the given ANSI text, and OK stores the field's
 * text for Text() before closing.
 */
#include "win/names/comments_dialog.h"

#include "core/document/command_ids.h"
#include "win/names/dialog_text.h"
#include "win/ui/text_convert.h"

namespace ryx::win {

TCommentsDlg::TCommentsDlg(HWND parent, bool found, const std::string& text)
    : TDialog(parent, IDD_COMMENTS), found_(found), text_(text) {
  OnCommand(IDOK, &TCommentsDlg::CmOk);
}

void TCommentsDlg::SetupWindow() {
  // Only an existing name changes the caption.
  if (found_) SetWindowTextW(hwnd_, Wide("编辑地址名称...").c_str());
  SetDlgItemTextW(hwnd_, IDC_NAME_TEXT, WideFromAnsi(text_).c_str());
}

void TCommentsDlg::CmOk() {
  text_ = AnsiItemText(hwnd_, IDC_NAME_TEXT);
  CloseWindow(IDOK);
}

}  // namespace ryx::win

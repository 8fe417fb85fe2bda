/*
 * Runs the conflict dialog over one TNameConflict it holds by reference. SetupWindow fills in the
 * address, the old name and the editable new name, and enables the show-address button only when
 * the address has a file offset. Replace copies the edited text back into the conflict's buffer
 * before closing; the other answers close with their button id and leave the buffer as it was. The
 * dialog's result is the clicked id, and the static assertion ties each id to a conflict answer.
 */
#include "win/names/comment_replace_dialog.h"

#include <cwchar>

#include "core/document/command_ids.h"
#include "core/image/image_info.h"
#include "core/names/name_edit.h"
#include "win/names/dialog_text.h"
#include "win/ui/text_convert.h"

namespace ryx::win {

// The dialog's end code is read directly as a conflict answer, so each button id must equal its
// answer constant.
static_assert(IDC_REPLACE_REPLACE == kConflictReplace && IDC_REPLACE_ALWAYS == kConflictReplaceAlways &&
                  IDC_REPLACE_SKIP == kConflictSkip && IDC_REPLACE_SKIPALWAYS == kConflictSkipAlways &&
                  IDCANCEL == kConflictCancel,
              "the buttons end the dialog with their own id");

TCommentReplaceDlg::TCommentReplaceDlg(HWND parent, TNameConflict& conflict, uint32_t offset,
                                       std::function<void(uint32_t)> showOffset)
    : TDialog(parent, IDD_COMMENT_REPLACE), conflict_(conflict), offset_(offset), showOffset_(std::move(showOffset)) {
  OnCommand(IDC_REPLACE_REPLACE, &TCommentReplaceDlg::CmReplace);
  OnCommand(IDC_REPLACE_SHOWADDRESS, &TCommentReplaceDlg::CmShowAddress);
}

void TCommentReplaceDlg::SetupWindow() {
  wchar_t address[16];
  // %.8X writes eight uppercase hex digits, so address 0x401000 shows as 00401000; 16 wide
  // characters leave room for the terminator.
  std::swprintf(address, 16, L"%.8X", conflict_.address);
  SetDlgItemTextW(hwnd_, IDC_REPLACE_ADDRESS, address);
  SetDlgItemTextW(hwnd_, IDC_REPLACE_OLDNAME, WideFromAnsi(conflict_.oldText).c_str());
  // A limit of 0 would lift the limit; the copy back is bounded anyway.
  SendDlgItemMessageW(hwnd_, IDC_REPLACE_NEWNAME, EM_LIMITTEXT,
                      conflict_.newTextCapacity > 1 ? conflict_.newTextCapacity - 1 : 1, 0);
  SetDlgItemTextW(hwnd_, IDC_REPLACE_NEWNAME, WideFromAnsi(conflict_.newText ? conflict_.newText : "").c_str());
  // Without a file offset there is nowhere to scroll, so the button is disabled; CmShowAddress
  // checks again.
  EnableWindow(GetDlgItem(hwnd_, IDC_REPLACE_SHOWADDRESS), offset_ != kNone);
}

INT_PTR TCommentReplaceDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Replace and Show address are not listed here; they go on to TDialog::DialogProc with every
  // other message.
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    switch (LOWORD(wp)) {
      // The edits are not copied back: "replace always" stores the name as imported.
      case IDC_REPLACE_ALWAYS:
      case IDC_REPLACE_SKIP:
      case IDC_REPLACE_SKIPALWAYS:
        CloseWindow(LOWORD(wp));
        return TRUE;
    }
  }
  return TDialog::DialogProc(msg, wp, lp);
}

void TCommentReplaceDlg::CmReplace() {
  // Multi-byte characters may need more bytes than the field's limit counts.
  copyEditedName(AnsiItemText(hwnd_, IDC_REPLACE_NEWNAME), conflict_.newText, conflict_.newTextCapacity);
  // Closes with the Replace id, which the caller reads as kConflictReplace.
  CloseWindow(IDC_REPLACE_REPLACE);
}

void TCommentReplaceDlg::CmShowAddress() {
  // Both guards matter: no offset or an empty callback does nothing. In either case the dialog
  // stays open.
  if (offset_ != kNone && showOffset_) showOffset_(offset_);
}

}  // namespace ryx::win

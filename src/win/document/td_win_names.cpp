// The document's side of the names: the name dialog on a byte of the listing
// and the replace dialog that answers a loader thread's name conflicts.
#include "core/project/name_edit.h"
#include "win/document/td_win.h"
#include "win/names/comment_replace_dialog.h"
#include "win/names/comments_dialog.h"

namespace ryx::win {

void TDWin::EditNameAt(uint32_t offset) {
  Repaint();
  if (!document_.loaded()) return;
  const uint32_t address = nameAddressOf(document_.image(), offset);
  if (address == kNone) return;
  // No lock is held while the dialog is open: a loader thread that waits for
  // this thread (the replace dialog) may need the store meanwhile.
  TNameEdit edit(document_.names(), address);
  TCommentsDlg dialog(hwnd_, edit.found(), edit.oldText());
  const bool confirmed = dialog.Execute() == IDOK;
  if (confirmed && edit.apply(dialog.Text())) document_.ProjectChanged = true;
  // A preview opened before the dialog would show what it showed then.
  ClosePreview();
  Repaint();
}

LRESULT TDWin::EvNameConflict(WPARAM wp, LPARAM) {
  auto* conflict = reinterpret_cast<TNameConflict*>(wp);
  if (!conflict) return kConflictSkip;
  // A loader asked just before it was told to stop: no dialog, the load ends.
  if (document_.nameImportStopping()) return kConflictCancel;
  const uint32_t offset = document_.loaded() ? nameOffsetOf(document_.image(), conflict->address) : kNone;
  TCommentReplaceDlg dialog(hwnd_, *conflict, offset, [this](uint32_t at) { ShowNameOffset(at); });
  return dialog.Execute();
}

TConflictHandler TDWin::NameConflictHandler() const {
  HWND listing = hwnd_;
  return [listing](TNameConflict& conflict) {
    // 0 comes only when the window is gone: then the load ends.
    LRESULT answer = SendMessageW(listing, WM_NAMECONFLICT, reinterpret_cast<WPARAM>(&conflict), 0);
    return answer ? int(answer) : int(kConflictCancel);
  };
}

void TDWin::ShowNameOffset(uint32_t offset) {
  AddReturn(kReturnGoto, View().TopOffset);
  GotoOffset(offset, 0);
}

}  // namespace ryx::win

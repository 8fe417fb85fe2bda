// The menu and string resource viewers: opened by commands 161 and 162 on
// PE files, closed when the file goes, told when the scan finishes the
// tables their reference lists read.
#include "core/document/command_ids.h"
#include "core/resources/resource_texts.h"
#include "core/ui/prompt.h"
#include "win/document/td_win.h"

namespace ryx::win {

// Wires the two viewer commands and the table-ready message, which the scan's TableReady callback
// posts to this window so that the viewers refresh on the window's own thread.
void TDWin::SetupResourceCommands() {
  OnCommand(CM_SHOWRESMENUS, &TDWin::CmShowResMenus);
  OnCommand(CM_SHOWRESSTRINGS, &TDWin::CmShowResStrings);
  OnMessage(WM_REFTABLEREADY, &TDWin::EvRefTableReady);
}

TResourceViewHost TDWin::ResourceViewHost() {
  // Each jump from a viewer first records a return point at the current top offset, then moves to
  // the offset and switches the listing to 32-bit code mode.
  return {document_, [this](uint32_t offset, int32_t returnKind) {
            AddReturn(returnKind, View().TopOffset);
            GotoOffset(offset, 4);
            SetCodeMode(32);
          }};
}

void TDWin::CmShowResMenus() {
  // Returns early when no file is loaded or a menu viewer already exists, so repeating the command
  // never opens a second viewer.
  if (!document_.loaded() || ResMenuDialog()) return;
  if (!document_.image().isPE) {
    showMessage({resource_texts::kNotPe, resource_texts::kMenusRefused, MsgIcon::Information}, hwnd_);
    return;
  }
  resMenuDlg_ = std::make_unique<TShowResMenuDlg>(hwnd_, ResourceViewHost(), listing_.Font());
  resMenuDlg_->CreateModeless();
}

void TDWin::CmShowResStrings() {
  if (!document_.loaded() || ResStringDialog()) return;
  if (!document_.image().isPE) {
    showMessage({resource_texts::kNotPe, resource_texts::kStringsRefused, MsgIcon::Information}, hwnd_);
    return;
  }
  resStringDlg_ = std::make_unique<TShowResStringDlg>(hwnd_, ResourceViewHost());
  resStringDlg_->CreateModeless();
}

LRESULT TDWin::EvRefTableReady(WPARAM wp, LPARAM) {
  // The wParam carries the TRefTable value that the scan's TableReady callback cast into it.
  const TRefTable table = TRefTable(wp);
  if (table == TRefTable::MenuRefs && ResMenuDialog()) ResMenuDialog()->showMenuReferences();
  // The string viewer refreshes when either the string or the import references finish; the
  // imports dialog refreshes only for the import references.
  if ((table == TRefTable::StrRefs || table == TRefTable::ImpRefs) && ResStringDialog())
    ResStringDialog()->showStringReferences();
  if (table == TRefTable::ImpRefs && ImportsDialog()) ImportsDialog()->ReferencesReady();
  return 0;
}

void TDWin::CloseResourceDialogs() {
  resMenuDlg_.reset();
  resStringDlg_.reset();
}

}  // namespace ryx::win

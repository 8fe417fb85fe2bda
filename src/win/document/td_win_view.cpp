// The view commands: 32-bit, 16-bit and hex listing, file offsets or memory
// addresses, automatic strings and relocation marks; the menu's check marks
// and the control bar's buttons always show the view.
#include "core/document/command_ids.h"
#include "core/document/view_modes.h"
#include "core/settings/settings.h"
#include "core/ui/prompt.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"
#include "win/shell/globals.h"
#include "win/ui/menu_bar.h"

namespace ryx::win {
namespace {

constexpr int kAssemblerModeMenu = 0;  // popup position inside the view menu
constexpr const char kLockFailedText[] = "无法至锁定文件内存!";
constexpr const char kLockFailedCaption[] = "TDWin::CmViewOffsProg()";

UINT Checked(bool on) { return on ? MF_CHECKED : MF_UNCHECKED; }
TButtonState Pressed(bool on) { return on ? TButtonState::Down : TButtonState::Up; }

}  // namespace

void TDWin::OnViewCommands() {
  OnCommand(CM_MODE32, &TDWin::CmMode32);
  OnCommand(CM_MODE16, &TDWin::CmMode16);
  OnCommand(CM_HEXMODE, &TDWin::CmHexMode);
  OnCommand(CM_RAWOFFSETS, &TDWin::CmViewOffsRaw);
  OnCommand(CM_VIRTUALOFFSETS, &TDWin::CmViewOffsProg);
  OnCommand(CM_AUTOSTRINGS, &TDWin::CmAutoStrings);
  OnCommand(CM_RELOCMARKS, &TDWin::CmRelocMarks);
  OnEnabler(CM_VIRTUALOFFSETS, &TDWin::CeViewOffsProg);
  OnEnabler(CM_RELOCMARKS, &TDWin::CeRelocMarks);
}

void TDWin::ShowViewModes() {
  HMENU bar = GetMenu(Frame());
  if (bar) {
    CheckMenuItem(bar, CM_MODE32, Checked(!View().HexMode && View().Bits == 32));
    CheckMenuItem(bar, CM_MODE16, Checked(!View().HexMode && View().Bits == 16));
    CheckMenuItem(bar, CM_HEXMODE, Checked(View().HexMode));
    // The view menu is the one holding the mode commands.
    HMENU view = GetSubMenu(bar, TMenuBarEditor(Frame()).popupHolding(CM_HEXMODE));
    CheckMenuItem(view, kAssemblerModeMenu, MF_BYPOSITION | Checked(!View().HexMode));
    CheckMenuItem(bar, CM_RAWOFFSETS, Checked(!View().VirtualOffsets));
    CheckMenuItem(bar, CM_VIRTUALOFFSETS, Checked(View().VirtualOffsets));
    CheckMenuItem(bar, CM_AUTOSTRINGS, Checked(View().AutoStrings));
    CheckMenuItem(bar, CM_RELOCMARKS, Checked(Settings.MarkBasedRelocations));
    DrawMenuBar(Frame());
  }
  app_.SetModeButton(View().HexMode ? 2 : View().Bits == 32 ? 1 : 0);
  app_.SetOffsetsButton(View().VirtualOffsets != 0);
  app_.AutoStringsButton->SetButtonState(Pressed(View().AutoStrings));
  app_.RelocMarksButton->SetButtonState(Pressed(Settings.MarkBasedRelocations));
}

void TDWin::SetCodeMode(uint32_t bits) {
  app_.SetModeButton(bits == 32 ? 1 : 0);
  app_.SetValueText(0, 1);
  app_.ShowValueGadget(0);
  app_.SetOffsetText(kNone);
  if (!selectCodeMode(View(), bits)) return;
  ShowViewModes();
  SetScrollBar(FALSE);
  Repaint();
}

void TDWin::CmMode32() { SetCodeMode(32); }
void TDWin::CmMode16() { SetCodeMode(16); }

void TDWin::CmHexMode() {
  const bool changed = selectHexMode(View());
  app_.SetModeButton(2);
  app_.ShowValueGadget(1);
  if (!changed) return;
  ShowViewModes();
  SetScrollBar(FALSE);
  Repaint();
}

void TDWin::CmViewOffsRaw() {
  if (selectAddressKind(View(), false, document_.image())) {
    if (View().CursorState) app_.SetOffsetText(View().CursorOffset);
    ShowViewModes();
    Repaint();
  }
  // A button pressed for nothing goes back up.
  app_.SetOffsetsButton(View().VirtualOffsets != 0);
}

void TDWin::CmViewOffsProg() {
  if (selectAddressKind(View(), true, document_.image())) {
    if (View().CursorState) {
      if (document_.loaded())
        app_.SetOffsetText(document_.image().memoryAddressOf(View().CursorOffset));
      else
        showMessage(kLockFailedText, kLockFailedCaption, MsgIcon::Exclamation, MsgButtons::Ok, hwnd_);
    }
    ShowViewModes();
    Repaint();
  }
  app_.SetOffsetsButton(View().VirtualOffsets != 0);
}

bool TDWin::CeViewOffsProg() const { return canShowMemoryAddresses(document_.image()); }

void TDWin::CmAutoStrings() {
  View().AutoStrings = !View().AutoStrings;
  ShowViewModes();
  Repaint();
}

void TDWin::CmRelocMarks() {
  Settings.MarkBasedRelocations = !Settings.MarkBasedRelocations;
  ShowViewModes();
  Repaint();
  TProfileFile(IniPath).writeString("General", "MarkBasedRelocations", Settings.MarkBasedRelocations ? "1" : "0");
}

bool TDWin::CeRelocMarks() const { return document_.image().relocations != nullptr; }

void TDWin::SetScrollBar(BOOL redrawRange) {
  SetScrollRange(hwnd_, SB_VERT, 0, scrollRangeMax(View(), WholeLines()), redrawRange);
  SetScrollPos(hwnd_, SB_VERT, scrollPosition(View()), TRUE);
}

}  // namespace ryx::win

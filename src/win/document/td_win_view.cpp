// The view commands: 32-bit, 16-bit and hex listing, file offsets or memory
// addresses, automatic strings and relocation marks. The menu's check marks,
// the control bar's buttons and the greyed entries follow the command table.
#include "core/document/command_ids.h"
#include "core/document/command_states.h"
#include "core/document/view_modes.h"
#include "core/ui/prompt.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"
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
  OnCommand(CM_MODERNINSTRUCTIONS, &TDWin::CmModernInstructions);
  // Every command's enabler, the buttons' and the menu bar's included.
  for (const TCommandRule& rule : commandRules())
    if (rule.enabled) OnEnabler(rule.command, [this, enabled = rule.enabled] { return enabled(CommandContext()); });
}

TCommandContext TDWin::CommandContext() const {
  return TCommandContext{document_, app_.Settings().MarkBasedRelocations != 0, app_.Settings().Emulate_API != 0,
                         app_.Settings().Modern_instructions != 0};
}

void TDWin::ShowCommandStates() {
  const TCommandContext context = CommandContext();
  HMENU bar = GetMenu(Frame());
  for (const TCommandRule& rule : commandRules()) {
    if (!rule.checked) continue;
    const bool on = rule.checked(context);
    if (bar) CheckMenuItem(bar, rule.command, Checked(on));
    if (TButtonGadget* button = app_.ButtonFor(rule.command)) button->SetButtonState(Pressed(on));
  }
  if (!bar) return;
  // The assembler submenu of the view menu is on while one of its modes is.
  HMENU view = GetSubMenu(bar, TMenuBarEditor(Frame()).popupHolding(CM_HEXMODE));
  CheckMenuItem(view, kAssemblerModeMenu, MF_BYPOSITION | Checked(!View().HexMode));
  DrawMenuBar(Frame());
}

void TDWin::SetCodeMode(uint32_t bits) {
  app_.SetValueText(0, 1);
  app_.ShowValueGadget(0);
  app_.SetOffsetText(kNone);
  const bool changed = selectCodeMode(View(), bits);
  ShowCommandStates();
  if (!changed) return;
  SetScrollBar(FALSE);
  Repaint();
}

void TDWin::CmMode32() { SetCodeMode(32); }
void TDWin::CmMode16() { SetCodeMode(16); }

void TDWin::CmHexMode() {
  const bool changed = selectHexMode(View());
  app_.ShowValueGadget(1);
  ShowCommandStates();
  if (!changed) return;
  SetScrollBar(FALSE);
  Repaint();
}

void TDWin::CmViewOffsRaw() {
  if (selectAddressKind(View(), false, document_.image())) {
    if (View().CursorState) app_.SetOffsetText(View().CursorOffset);
    ShowAddressKind();
  }
  // Also a button pressed for nothing goes back up.
  ShowCommandStates();
}

void TDWin::CmViewOffsProg() {
  if (selectAddressKind(View(), true, document_.image())) {
    if (View().CursorState) {
      if (document_.loaded())
        app_.SetOffsetText(document_.image().memoryAddressOf(View().CursorOffset));
      else
        showMessage({kLockFailedText, kLockFailedCaption, MsgIcon::Exclamation}, hwnd_);
    }
    ShowAddressKind();
  }
  ShowCommandStates();
}

void TDWin::ShowAddressKind() {
  const bool memoryAddresses = View().VirtualOffsets != 0;
  if (TDumpWin* dump = DumpWin()) dump->SetAddressKind(memoryAddresses);
  if (TExportsDlg* dialog = ExportsDialog()) dialog->SetShowAddresses(memoryAddresses);
  // The history's entries read in the new kind.
  historyChanged();
  Repaint();
}

void TDWin::CmAutoStrings() {
  View().AutoStrings = !View().AutoStrings;
  ShowCommandStates();
  Repaint();
}

// A switch of the settings file's General section: flipped, shown and stored.
void TDWin::ToggleGeneralSetting(uint32_t TSettings::*setting, const char* key) {
  uint32_t& value = app_.Settings().*setting;
  value = !value;
  ShowCommandStates();
  Repaint();
  TProfileFile(app_.IniPath()).writeString("General", key, value ? "1" : "0");
}

void TDWin::CmRelocMarks() { ToggleGeneralSetting(&TSettings::MarkBasedRelocations, "MarkBasedRelocations"); }

// The listing decodes with the other tables at once; the references are
// scanned again with them.
void TDWin::CmModernInstructions() {
  ToggleGeneralSetting(&TSettings::Modern_instructions, "Modern_instructions");
  CmRescan();
}

void TDWin::SetScrollBar(BOOL redrawRange) {
  SetScrollRange(hwnd_, SB_VERT, 0, scrollRangeMax(View(), listing_.WholeLines()), redrawRange);
  SetScrollPos(hwnd_, SB_VERT, scrollPosition(View()), TRUE);
}

}  // namespace ryx::win

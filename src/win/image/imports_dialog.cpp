/*
 * Drives three linked lists. FillModules reads the import directory into modules_ and the module
 * combo box, FillFunctions lists the selected module's functions, and FillReferences lists the
 * uses of the selected function from the document's import reference table. Each step refills the
 * next, and lastModuleName and lastFunction let a refill select the same entries again. The
 * keep-order box changes how importModules and importFunctions order their rows; its state is read
 * from the settings file and written back on WM_DESTROY.
 */
#include "win/image/imports_dialog.h"

#include "core/document/command_ids.h"
#include "core/ui/prompt.h"
#include "win/image/row_lists.h"
#include "win/ui/text_convert.h"

namespace ryx::win {

TImportsDlg::TImportsDlg(HWND parent, TDocument& document, const std::string& settingsPath, TGotoUse gotoUse)
    : TDialog(parent, IDD_IMPORTS), document_(document), settings_(settingsPath), gotoUse_(std::move(gotoUse)) {
  // keepOrder is 1 or 0, and it reaches the core readers inverted, as keepOrder == 0.
  keepOrder = readKeepImportOrder(settings_) ? 1 : 0;
  OnCommand(IDC_IMPORTS_KEEPORDER, &TImportsDlg::CmKeepOrder);
}

void TImportsDlg::SetupWindow() {
  CheckDlgButton(hwnd_, IDC_IMPORTS_KEEPORDER, keepOrder ? BST_CHECKED : BST_UNCHECKED);
  FillModules();
}

void TImportsDlg::Refill() {
  if (hwnd_) FillModules();
}

void TImportsDlg::FillModules() {
  ClearRows(Item(IDC_IMPORTS_MODULES), TRowControl::ComboBox);
  ClearRows(Item(IDC_IMPORTS_FUNCTIONS), TRowControl::ListBox);
  ClearRows(Item(IDC_IMPORTS_REFERENCES), TRowControl::ListBox);
  modules_.clear();
  // Reset before any early return, so FillReferences and SelectReference refuse to act on a
  // directory that was not read.
  directoryFound_ = false;
  const TImageInfo& image = document_.image();
  if (!image.isPE) {
    SetWindowTextW(hwnd_, Wide("不可携带的可执行的!").c_str());
    return;
  }
  TImportListState state;
  {
    const ByteReader file = document_.fileBytes();
    if (!file.data()) {
      SetWindowTextW(hwnd_, Wide("错误: 无法至锁定内存!!!").c_str());
      return;
    }
    state = importModules(image, file, keepOrder == 0, modules_);
  }
  if (state != TImportListState::Read) {
    SetWindowTextW(hwnd_, Wide("错目录入口!").c_str());
    showMessage({"此程序不会导入任何函数!?!", "无法至显示输入函数!", MsgIcon::Information}, hwnd_);
    return;
  }
  directoryFound_ = true;
  SetWindowTextW(hwnd_, Wide("导入的函数").c_str());
  std::vector<TListRow> rows;
  // A module row's data is the name offset of its first descriptor, the same value lastModuleName
  // keeps, so rowIndexOf can find the earlier module after a refill.
  for (const TImportModuleEntry& m : modules_) rows.push_back({m.name, m.descriptors.front().nameOffset});
  AddRows(Item(IDC_IMPORTS_MODULES), TRowControl::ComboBox, rows);
  SelectRow(Item(IDC_IMPORTS_MODULES), TRowControl::ComboBox, rowIndexOf(rows, lastModuleName));
  FillFunctions();
}

void TImportsDlg::FillFunctions() {
  HWND list = Item(IDC_IMPORTS_FUNCTIONS);
  ClearRows(list, TRowControl::ListBox);
  const int module = SelectedRow(Item(IDC_IMPORTS_MODULES), TRowControl::ComboBox);
  if (module < 0 || size_t(module) >= modules_.size()) return;
  const TImageInfo& image = document_.image();
  std::vector<TListRow> rows;
  {
    const ByteReader file = document_.fileBytes();
    if (!file.data()) {
      showMessage({"无法至锁定内存!", "TImportsDlg::EvModCBSelChange()"}, hwnd_);
      return;
    }
    rows = importFunctions(image, file, modules_[size_t(module)], keepOrder == 0);
  }
  AddRows(list, TRowControl::ListBox, rows);
  SelectRow(list, TRowControl::ListBox, rowIndexOf(rows, lastFunction));
  FillReferences();
}

void TImportsDlg::FillReferences() {
  if (!hwnd_) return;
  HWND list = Item(IDC_IMPORTS_REFERENCES);
  const int module = SelectedRow(Item(IDC_IMPORTS_MODULES), TRowControl::ComboBox);
  HWND functions = Item(IDC_IMPORTS_FUNCTIONS);
  const int function = SelectedRow(functions, TRowControl::ListBox);
  // Returns before clearing the list when there is no valid selection, so the references already
  // shown stay in place.
  if (!document_.image().isPE || !directoryFound_ || module < 0 || size_t(module) >= modules_.size() || function < 0)
    return;
  const std::shared_ptr<const TImpRefs> table = document_.refTables().ImpRefs();
  ClearRows(list, TRowControl::ListBox);
  if (!table) {
    // Until the scan has built the table, a single placeholder row is shown; ReferencesReady calls
    // back here once the table exists.
    AddRows(list, TRowControl::ListBox, {{kImportScanBusy, kNone, true}});
    return;
  }
  const TImportModuleEntry& entry = modules_[size_t(module)];
  // Remembered only after the table check, so the module and function picked while the scan runs
  // are not kept as the last choice.
  lastModuleName = entry.descriptors.front().nameOffset;
  lastFunction = uint32_t(SendMessageW(functions, LB_GETITEMDATA, WPARAM(function), 0));
  AddRows(list, TRowControl::ListBox, importUses(document_.image(), *table, entry, lastFunction));
}

void TImportsDlg::SelectReference() {
  HWND list = Item(IDC_IMPORTS_REFERENCES);
  const int at = SelectedRow(list, TRowControl::ListBox);
  // No jump while the table is missing, because the only row is then the placeholder whose data is
  // kNone.
  if (at < 0 || !directoryFound_ || !document_.refTables().ImpRefs()) return;
  gotoUse_(uint32_t(SendMessageW(list, LB_GETITEMDATA, WPARAM(at), 0)));
}

void TImportsDlg::CmKeepOrder() {
  keepOrder = keepOrder ? 0 : 1;
  CheckDlgButton(hwnd_, IDC_IMPORTS_KEEPORDER, keepOrder ? BST_CHECKED : BST_UNCHECKED);
  // Toggling rereads the whole directory in the new order, and the remembered offsets find the
  // selection again.
  FillModules();
}

INT_PTR TImportsDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    const UINT id = LOWORD(wp), code = HIWORD(wp);
    if (id == IDC_IMPORTS_MODULES && code == CBN_SELCHANGE) {
      FillFunctions();
      return TRUE;
    }
    if (id == IDC_IMPORTS_FUNCTIONS && code == LBN_SELCHANGE) {
      FillReferences();
      return TRUE;
    }
    if (id == IDC_IMPORTS_REFERENCES && code == LBN_SELCHANGE) {
      SelectReference();
      return TRUE;
    }
  }
  // However the window goes (the user, a load, the program's end), the
  // order setting is kept.
  if (msg == WM_DESTROY) writeKeepImportOrder(settings_, keepOrder != 0);
  return TDialog::DialogProc(msg, wp, lp);
}

}  // namespace ryx::win

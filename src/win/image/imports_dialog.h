// The modeless imports dialog: the imported modules, the functions of the
// chosen one and the places in the code that use the chosen function. A
// click on a place shows it in the listing.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/analysis/import_uses.h"
#include "core/document/document.h"
#include "win/ui/dialog.h"

namespace ryx::win {

class TImportsDlg : public TDialog {
 public:
  using TGotoUse = std::function<void(uint32_t fileOffset)>;
  TImportsDlg(HWND parent, TDocument& document, const std::string& settingsPath, TGotoUse gotoUse);
  bool IsOpen() const { return hwnd_ != nullptr; }
  // Reads the import directory again (the bytes changed), keeping the selection.
  void Refill();
  // The scan finished the import references: show those of the selection.
  void ReferencesReady() { FillReferences(); }

 protected:
  void SetupWindow() override;
  INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void FillModules();
  void FillFunctions();
  void FillReferences();
  void SelectReference();
  void CmKeepOrder();
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }

  TDocument& document_;
  TProfileFile settings_;
  TGotoUse gotoUse_;
  uint32_t keepOrder = 1;
  bool directoryFound_ = false;
  std::vector<TImportModuleEntry> modules_;
  uint32_t lastModuleName = kNone;
  uint32_t lastFunction = kNone;
};

}  // namespace ryx::win

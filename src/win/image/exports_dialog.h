// The modeless, resizable exports dialog: the exported functions, sorted, the
// address of the chosen one, and a button that shows it in the listing.
#pragma once
#include <cstdint>
#include <functional>

#include "core/document/document.h"
#include "win/ui/dialog.h"

namespace ryx::win {

class TExportsDlg : public TDialog {
 public:
  using TGotoExport = std::function<void(uint32_t fileOffset)>;
  TExportsDlg(HWND parent, TDocument& document, bool showAddresses, TGotoExport go);
  bool IsOpen() const { return hwnd_ != nullptr; }
  // File offsets (false) or memory addresses (true) in the address field.
  void SetShowAddresses(bool show);
  // Reads the export directory again (the bytes changed), keeping the selection.
  void Refill();

 protected:
  void SetupWindow() override;
  INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Fill(size_t selection);
  // The chosen function's file offset; false without a choice.
  bool Selected(uint32_t& offset) const;
  void ShowAddress();
  void CmGo();
  void Layout(int width, int height);

  TDocument& document_;
  bool showAddresses;
  TGotoExport go_;
};

}  // namespace ryx::win

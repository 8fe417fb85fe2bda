// The modeless goto dialog: a hexadecimal value read as a file offset, an
// RVA or a memory address. "去那里！" hands the value and kind to the
// document; closing keeps them for the next opening.
#pragma once
#include <cstdint>
#include <functional>

#include "core/navigation/goto_target.h"
#include "win/ui/dialog.h"

namespace ryx::win {

struct TGotoMemory {
  uint32_t value = 0;
  GotoKind kind = kGotoFileOffset;
};

class TGotoDlg : public TDialog {
 public:
  using TGo = std::function<void(uint32_t value, GotoKind kind)>;
  // memory outlives the dialog; go runs for every "去那里！".
  TGotoDlg(HWND parent, TGotoMemory& memory, bool pe, TGo go);
  bool IsOpen() const { return hwnd_ != nullptr; }
  // The RVA and memory-address kinds are offered on PE files only.
  void SetPe(bool pe);

 protected:
  void SetupWindow() override;
  INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void CmGo();
  void CmKind();
  uint32_t Value() const;
  GotoKind Kind() const;
  void Remember();

  TGotoMemory& memory_;
  bool pe_;
  TGo go_;
};

}  // namespace ryx::win

// The modeless image properties dialog: header values, the section table and
// the flags of one section, which Apply writes back as an undoable change.
#pragma once
#include <cstdint>
#include <functional>

#include "core/document/document.h"
#include "core/image/image_props.h"
#include "win/ui/dialog.h"

namespace ryx::win {

class TImPropDlg : public TDialog {
 public:
  // gotoSection: the raw data's file offset, and whether the section holds code.
  using TGotoSection = std::function<void(uint32_t rawPointer, bool code)>;
  TImPropDlg(HWND parent, TDocument& document, TGotoSection gotoSection);
  bool IsOpen() const { return hwnd_ != nullptr; }
  // Reads the header again after a change of the bytes.
  void CheckChanged();

 protected:
  void SetupWindow() override;
  INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Fill(bool refresh);
  // False, with the lock message under caption, when no file is loaded.
  bool Loaded(const char* caption) const;
  void ShowSection();
  uint32_t SelectedHeader() const;
  void CmApply();
  void CmGotoSection();

  TDocument& document_;
  TGotoSection gotoSection_;
  TImageProps props_;
  uint32_t shownCharacteristics = 0;
};

}  // namespace ryx::win

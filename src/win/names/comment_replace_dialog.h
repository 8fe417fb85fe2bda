// The replace dialog: a loader found a different name at an address that
// already has one, and the user chooses what happens (TConflictAnswer).
#pragma once
#include <cstdint>
#include <functional>

#include "core/names/name_importer.h"
#include "win/ui/dialog.h"

namespace ryx::win {

class TCommentReplaceDlg : public TDialog {
 public:
  // offset: the address's file offset, kNone when it lies outside the file;
  // showOffset scrolls the listing there while the dialog stays open.
  TCommentReplaceDlg(HWND parent, TNameConflict& conflict, uint32_t offset,
                     std::function<void(uint32_t)> showOffset);

 protected:
  void SetupWindow() override;
  INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void CmReplace();
  void CmShowAddress();

  TNameConflict& conflict_;
  uint32_t offset_;
  std::function<void(uint32_t)> showOffset_;
};

}  // namespace ryx::win

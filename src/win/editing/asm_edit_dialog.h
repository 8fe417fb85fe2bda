// The edit-instruction dialog: the text typed for a listing line goes to the
// assembler library, and its code is written over the line's bytes through
// the document's ChangeMemory, so Undo restores them byte by byte. Every
// refusal keeps the dialog open with the text as typed.
#pragma once
#include <cstdint>
#include <string>

#include "core/document/document.h"
#include "win/ui/dialog.h"

namespace ryx::win {

class TAsmEditDlg : public TDialog {
 public:
  // parent: the listing window; libraryFolder: where opcode.dll is loaded
  // from (the program's folder).
  TAsmEditDlg(HWND parent, TDocument& document, uint32_t offset, std::wstring libraryFolder);

 protected:
  void SetupWindow() override;

 private:
  void CmOk();

  TDocument& document_;
  uint32_t offset_;
  std::wstring libraryFolder_;
};

}  // namespace ryx::win

// The image information dialogs: image properties, imports and exports. Each
// exists at most once, closes when another file loads or the image stops
// being PE, and reads the bytes again after every change of them.
#include "core/document/command_ids.h"
#include "core/tracer/return_manager.h"
#include "core/ui/prompt.h"
#include "win/document/td_win.h"
#include "win/shell/app.h"

namespace ryx::win {
namespace {

constexpr char kNotPeText[] = "该察看文件没有可移植可执行文件!";

}  // namespace

void TDWin::SetupImageCommands() {
  OnCommand(CM_IMAGEPROPS, &TDWin::CmImageProps);
  OnCommand(CM_IMPORTS, &TDWin::CmImports);
  OnCommand(CM_EXPORTS, &TDWin::CmExports);
  document_.onBytesChanged([this](uint32_t, uint32_t) {
    BuildImageMenus();
    RefreshImageDialogs();
  });
}

bool TDWin::RefusedWithoutPe(const char* caption) {
  if (document_.image().isPE) return false;
  showMessage({kNotPeText, caption, MsgIcon::Information}, hwnd_);
  return true;
}

void TDWin::CmImageProps() {
  if (RefusedWithoutPe("没有任何图像属性!")) return;
  if (ImagePropsDialog()) return;
  imPropDlg_ = std::make_unique<TImPropDlg>(hwnd_, document_, [this](uint32_t rawPointer, bool code) {
    AddReturn(kReturnSection, View().TopOffset);
    GotoOffset(rawPointer, 0);
    if (code)
      CmMode32();
    else
      CmHexMode();
  });
  imPropDlg_->CreateModeless();
}

void TDWin::CmImports() {
  if (RefusedWithoutPe("不能显示输入函数!")) return;
  if (ImportsDialog()) return;
  importsDlg_ = std::make_unique<TImportsDlg>(hwnd_, document_, app_.IniPath(), [this](uint32_t offset) {
    AddReturn(kReturnImports, View().TopOffset);
    GotoOffset(offset, 4);
    CmMode32();
  });
  importsDlg_->CreateModeless();
}

void TDWin::CmExports() {
  if (RefusedWithoutPe("不能显示出口的函数!")) return;
  if (ExportsDialog()) return;
  exportsDlg_ = std::make_unique<TExportsDlg>(hwnd_, document_, View().VirtualOffsets != 0, [this](uint32_t offset) {
    AddReturn(kReturnExports, View().TopOffset);
    GotoOffset(offset, 0);
    CmMode32();
  });
  exportsDlg_->CreateModeless();
}

// The windows go, the objects stay until the next opening: a dialog whose
// own Apply led here is still running.
void TDWin::CloseImageDialogs() {
  if (TImPropDlg* dialog = ImagePropsDialog()) dialog->CloseWindow(IDCANCEL);
  if (TImportsDlg* dialog = ImportsDialog()) dialog->CloseWindow(IDCANCEL);
  if (TExportsDlg* dialog = ExportsDialog()) dialog->CloseWindow(IDCANCEL);
}

void TDWin::RefreshImageDialogs() {
  if (TImPropDlg* dialog = ImagePropsDialog()) dialog->CheckChanged();
  if (TImportsDlg* dialog = ImportsDialog()) dialog->Refill();
  if (TExportsDlg* dialog = ExportsDialog()) dialog->Refill();
}

}  // namespace ryx::win

/*
 * Reads the typed instruction and assembles it through TOpcodeLibrary at the address of the edited
 * offset. checkAssembled then accepts or refuses the bytes against the file size, and accepted
 * bytes go to the document's ChangeMemory before the dialog closes. Each refusal shows a message
 * and returns with the dialog still open.
 */
#include "win/editing/asm_edit_dialog.h"

#include "core/document/command_ids.h"
#include "core/editing/instruction_assembly.h"
#include "core/ui/prompt.h"
#include "win/editing/opcode_library.h"

namespace ryx::win {

TAsmEditDlg::TAsmEditDlg(HWND parent, TDocument& document, uint32_t offset, std::wstring libraryFolder)
    : TDialog(parent, IDD_ASMEDIT),
      document_(document),
      offset_(offset),
      libraryFolder_(std::move(libraryFolder)) {
  // OK runs CmOk, which calls CloseWindow only after ChangeMemory succeeds.
  OnCommand(IDOK, &TAsmEditDlg::CmOk);
}

void TAsmEditDlg::SetupWindow() {
  if (!document_.loaded()) SetWindowTextW(hwnd_, L"错误: 无法至锁定内存!!!");
  SendDlgItemMessageW(hwnd_, IDC_ASMEDIT_TEXT, EM_LIMITTEXT, kAssemblyTextLimit, 0);
}

void TAsmEditDlg::CmOk() {
  char text[kAssemblyTextLimit + 2] = "";
  GetDlgItemTextA(hwnd_, IDC_ASMEDIT_TEXT, text, kAssemblyTextLimit + 1);
  // The library is loaded on each press and freed by its destructor when CmOk returns.
  const TOpcodeLibrary library(libraryFolder_);
  if (!library.usable()) {
    showMessage(assemblerMissingMessage(), hwnd_);
    return;
  }
  TDocument& doc = document_;
  // The address handed to the assembler is derived from offset_ according to whether the view
  // shows virtual offsets.
  const uint32_t address = assemblyAddress(doc.image(), offset_, doc.view.VirtualOffsets != 0);
  // Room beyond the 64 bytes the call promises, so a library that writes
  // more than it may does not reach our stack before its answer is refused.
  uint8_t code[4 * kAssembledCapacity] = {};
  // The 16-bit request follows the view's Bits setting; the returned length is checked before any
  // byte is written.
  const uint32_t length = library.assemble(code, text, address, doc.view.Bits == 16);
  const TAssemblyCheck check = checkAssembled(offset_, length, doc.fileSize());
  if (check.outcome != AssemblyOutcome::Write) {
    showMessage(check.message, hwnd_);
    return;
  }
  if (!doc.ChangeMemory(offset_, code, length)) {
    showMessage({kInvalidChangeText, kInvalidChangeCaption, MsgIcon::Exclamation}, hwnd_);
    return;
  }
  CloseWindow(IDOK);
}

}  // namespace ryx::win

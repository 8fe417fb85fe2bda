// What the names tests share: a loaded DLL with an empty names store, the
// dialogs' captions, and the modal-dialog driver.
#pragma once
#include <optional>
#include <string>

#include "core/names/name_edit.h"
#include "listing_helpers.h"
#include "names_dialog_driver.h"
#include "win/ui/text_convert.h"

namespace ryx::test {

inline const std::wstring kNewCaption = win::Wide("设置新地址名称...");
inline const std::wstring kEditCaption = win::Wide("编辑地址名称...");
inline const std::wstring kReplaceCaption = win::Wide("地址已经有一个名字！");

// kernel32 with an empty names store; the name goes to its entry point.
struct NamedDll : LoadedDll {
  NamedDll() : LoadedDll("kernel32.dll") {
    doc().Document().names().clear();
    offset = doc().Document().image().entryOffset;
    address = nameAddressOf(doc().Document().image(), offset);
  }
  win::TDWin& doc() { return h.doc(); }
  // The name at the address, converted from the ANSI code page.
  std::optional<std::wstring> name(uint32_t at) {
    std::optional<std::string> text = doc().Document().names().textOf(at);
    if (!text) return std::nullopt;
    return win::WideFromAnsi(*text);
  }
  void pump() { h.pump(); }
  uint32_t offset = 0;
  uint32_t address = 0;
};

}  // namespace ryx::test

// What the resource viewers need of the listing window (the document whose
// resources they show, and a way to show a referring place, recorded in the
// navigation history as `returnKind`, then shown in 32-bit disassembly), and
// the text and list helpers both viewers share.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/document/document.h"

namespace ryx::win {

struct TResourceViewHost {
  TDocument& document;
  std::function<void(uint32_t offset, int32_t returnKind)> showReference;
};

// UTF-16 text converted to the ANSI code page as the viewers show it (one or
// two bytes a character), cut to whole characters within `room` bytes, and
// handed back as UTF-8 for the window's controls.
std::string AnsiShownText(const std::u16string& text, size_t room);

// A list box item (UTF-8 text) with its data; a dialog's caption.
void AddListItem(HWND list, const std::string& text, LPARAM data);
void SetCaption(HWND dialog, const char* text);

}  // namespace ryx::win

// Names are 8-bit texts in the ANSI code page; the dialogs' fields hold UTF-16.
#pragma once
#include <windows.h>

#include <string>

namespace ryx::win {

// A dialog field's text in the ANSI code page.
std::string AnsiItemText(HWND dialog, int id);

}  // namespace ryx::win

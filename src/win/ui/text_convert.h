// Texts cross the window system as UTF-16: program texts are UTF-8, file
// names are bytes in the ANSI code page.
#pragma once
#include <windows.h>

#include <string>

namespace ryx::win {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
std::wstring WideFromAnsi(const std::string& ansi);
// The ANSI form of a name; false when a character has no ANSI form.
bool AnsiFromWide(const std::wstring& wide, std::string& ansi);

}  // namespace ryx::win

#include "win/names/dialog_text.h"

#include "win/ui/text_convert.h"

namespace ryx::win {

std::string AnsiItemText(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  std::wstring wide(size_t(GetWindowTextLengthW(field)) + 1, L'\0');
  wide.resize(size_t(GetWindowTextW(field, wide.data(), int(wide.size()))));
  // A character without an ANSI form becomes the code page's default one.
  std::string ansi;
  AnsiFromWide(wide, ansi);
  return ansi;
}

}  // namespace ryx::win

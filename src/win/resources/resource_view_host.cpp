/*
 * Helpers for both resource viewers: a round trip of UTF-16 text through the ANSI code page with a
 * byte limit, list items with data, and captions.
 */
#include "win/resources/resource_view_host.h"

#include "win/ui/text_convert.h"

namespace ryx::win {

std::string AnsiShownText(const std::u16string& text, size_t room) {
  std::string ansi;
  for (size_t i = 0; i < text.size();) {
    // A surrogate pair converts as one character.
    int units = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
    char bytes[8];
    int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text.data() + i), units, bytes,
                                sizeof bytes, nullptr, nullptr);
    // A character that fails to convert shows as '?'.
    if (n <= 0) bytes[0] = '?', n = 1;
    // Stops at the first character that would not fit. With room 234 and 233 bytes used, a
    // two-byte character ends the text at 233 bytes.
    if (ansi.size() + size_t(n) > room) break;
    ansi.append(bytes, size_t(n));
    i += size_t(units);
  }
  // Converted back from the ANSI code page to wide text, then to UTF-8.
  return Utf8(WideFromAnsi(ansi));
}

void AddListItem(HWND list, const std::string& text, LPARAM data) {
  LRESULT i = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
  // Data is set only when the add succeeded, since failures come back negative.
  if (i >= 0) SendMessageW(list, LB_SETITEMDATA, WPARAM(i), data);
}

void SetCaption(HWND dialog, const char* text) { SetWindowTextW(dialog, Wide(text).c_str()); }

}  // namespace ryx::win

/*
 * Converts text between std::string and UTF-16 with the Win32 code-page functions, in two passes
 * each: the first call measures the output, the second fills a buffer of exactly that size. UTF-8
 * and the ANSI code page are the two byte forms, and only the step from UTF-16 to ANSI reports
 * lost characters.
 */
#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

std::wstring ToWide(UINT codePage, const std::string& text) {
  // Empty input returns at once, since the conversion functions reject a length of zero.
  if (text.empty()) return L"";
  int n = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}

}  // namespace

std::wstring Wide(const std::string& utf8) { return ToWide(CP_UTF8, utf8); }
std::wstring WideFromAnsi(const std::string& ansi) { return ToWide(CP_ACP, ansi); }

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return "";
  // With CP_UTF8 the default-character arguments must be null, which is why no loss is reported
  // here.
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

bool AnsiFromWide(const std::wstring& wide, std::string& ansi) {
  ansi.clear();
  if (wide.empty()) return true;
  // WC_NO_BEST_FIT_CHARS stops lookalike substitutes, so a character with no exact ANSI form sets
  // lossy instead of being silently replaced.
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), nullptr, 0,
                              nullptr, &lossy);
  ansi.assign(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), ansi.data(), n, nullptr,
                      &lossy);
  return !lossy;
}

}  // namespace ryx::win

/*
 * Implements the prompt interface with Win32 message boxes and the common file and color dialogs.
 * UTF-8 request texts are converted to UTF-16 for the wide API, and the answers are mapped back
 * into the program's enums and structures. File names go in and come out in the ANSI code page. A
 * chosen name outside that code page comes back in its short form, and the dialog counts as
 * unconfirmed when no ANSI form exists.
 */
#include "win/ui/win_prompt.h"

#include <windows.h>
#include <commdlg.h>

#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

UINT IconFlags(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::None: return 0;
    case MsgIcon::Exclamation: return MB_ICONEXCLAMATION;
    case MsgIcon::Question: return MB_ICONQUESTION;
    case MsgIcon::Information: return MB_ICONINFORMATION;
    case MsgIcon::Error: return MB_ICONERROR;
  }
  // Reached only for a value outside the listed enumerators: no icon.
  return 0;
}

UINT ButtonFlags(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok: return MB_OK;
    case MsgButtons::OkCancel: return MB_OKCANCEL;
    case MsgButtons::YesNo: return MB_YESNO;
    case MsgButtons::YesNoCancel: return MB_YESNOCANCEL;
  }
  return MB_OK;
}

// "label\0pattern\0...\0\0"
std::wstring FilterString(const std::vector<FileFilter>& filters) {
  // The string is built one character at a time so the embedded null separators survive in the
  // std::wstring.
  std::wstring s;
  for (const FileFilter& f : filters) {
    s += Wide(f.label);
    s += L'\0';
    s += Wide(f.pattern);
    s += L'\0';
  }
  s += L'\0';
  return s;
}

// The name as the ANSI file functions take it; the short form when the long
// one has characters outside the ANSI code page.
bool AnsiFileName(const wchar_t* name, std::string& ansi) {
  if (AnsiFromWide(name, ansi)) return true;
  wchar_t shortName[MAX_PATH];
  // A result of MAX_PATH or more is the buffer size needed rather than a name, and 0 is failure;
  // both give false.
  DWORD n = GetShortPathNameW(name, shortName, MAX_PATH);
  return n > 0 && n < MAX_PATH && AnsiFromWide(shortName, ansi);
}

}  // namespace

MsgAnswer TWinPrompt::message(const TMessage& r, void* owner) {
  // No caption: the system's own ("Error" in its language).
  const std::wstring caption = Wide(r.caption);
  int id = MessageBoxW(static_cast<HWND>(owner), Wide(r.text).c_str(), r.caption.empty() ? nullptr : caption.c_str(),
                       IconFlags(r.icon) | ButtonFlags(r.buttons));
  // Any other result, including IDCANCEL and 0 for a box that failed, counts as Cancel.
  switch (id) {
    case IDOK: return MsgAnswer::Ok;
    case IDYES: return MsgAnswer::Yes;
    case IDNO: return MsgAnswer::No;
    default: return MsgAnswer::Cancel;
  }
}

FileDialogAnswer TWinPrompt::fileDialog(const FileDialogRequest& r) {
  std::wstring filter = FilterString(r.filters);
  std::wstring title = Wide(r.title);
  std::wstring ext = Wide(r.defaultExtension);
  wchar_t file[MAX_PATH] = L"";
  std::wstring initial = WideFromAnsi(r.fileName);
  // The buffer is zeroed, so a name that fits needs no explicit terminator; a name too long for it
  // leaves the dialog starting empty.
  if (initial.size() < MAX_PATH) initial.copy(file, initial.size());

  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = static_cast<HWND>(r.owner);
  ofn.lpstrFilter = filter.c_str();
  // Index 1 selects the first label and pattern pair.
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (r.mustExist) ofn.Flags |= OFN_FILEMUSTEXIST;
  if (r.save) ofn.Flags |= OFN_OVERWRITEPROMPT;
  BOOL ok = r.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  FileDialogAnswer a;
  // AnsiFileName runs only after a confirmed dialog; a name with no ANSI form, even as a short
  // name, turns the answer into unconfirmed.
  a.confirmed = ok && AnsiFileName(file, a.fileName);
  return a;
}

ColorDialogAnswer TWinPrompt::colorDialog(const ColorDialogRequest& r) {
  // The dialog reads and writes exactly 16 custom colors; missing entries start as 0 and extra
  // ones are ignored.
  COLORREF custom[16] = {};
  for (size_t i = 0; i < 16 && i < r.customColors.size(); ++i) custom[i] = r.customColors[i];
  CHOOSECOLORW cc = {};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = static_cast<HWND>(r.owner);
  cc.rgbResult = r.color;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  ColorDialogAnswer a;
  a.confirmed = ChooseColorW(&cc) != 0;
  // On cancel the caller's color comes back unchanged; the custom colors are returned in both
  // cases.
  a.color = a.confirmed ? cc.rgbResult : r.color;
  a.customColors.assign(custom, custom + 16);
  return a;
}

}  // namespace ryx::win

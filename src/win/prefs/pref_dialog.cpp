/*
 * Edits a working copy of the preferences. Tables of member pointers bind check boxes and numeric
 * fields to TPreferences members, so setup and ReadControls walk the same pairs. Colour swatches
 * are painted from the copy, and a click strictly inside one opens the prompt's colour dialog,
 * sharing the custom colour list with the caller. OK reads the controls and stays open while
 * preferenceNumbersRefusal reports a problem; otherwise it hands the copy to confirm and closes. A
 * separate button registers a shell verb after a yes to a question.
 */
#include "win/prefs/pref_dialog.h"

#include <windowsx.h>

#include "core/document/command_ids.h"
#include "core/shell/shell_verb.h"
#include "core/ui/prompt.h"
#include "win/prefs/win_registry.h"
#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

// Pairs a check box id with a bool member of TPreferences, so one loop sets every switch and
// another reads them all.
struct Switch {
  int id;
  bool TPreferences::*value;
};
constexpr Switch kSwitches[] = {
    {IDC_PREF_OPENONSTART, &TPreferences::OpenFileOnStartup},
    {IDC_PREF_KEEPUNDO, &TPreferences::KeepUndoAfterSave},
    {IDC_PREF_SHOWCODEREFS, &TPreferences::ShowCodeReferences},
    {IDC_PREF_SCANMODE, &TPreferences::ScanMode},
    {IDC_PREF_AUTOMODE, &TPreferences::Auto_mode},
    {IDC_PREF_TLSSTART, &TPreferences::Start_tracer_at_TLS_callback},
    {IDC_PREF_SHOWEIP, &TPreferences::Show_EIP_on_load},
    {IDC_PREF_CURSORFOLLOW, &TPreferences::Cursor_follow_view},
};

// The same pairing for the numeric edit fields and int32_t members.
struct Number {
  int id;
  int32_t TPreferences::*value;
};
constexpr Number kNumbers[] = {
    {IDC_PREF_MINSTRING, &TPreferences::Min_string_length},
    {IDC_PREF_FONTSIZE, &TPreferences::Font_size},
    {IDC_PREF_DUMPROWS, &TPreferences::Dump_rows},
};

// Reads at most 63 characters into the buffer; longer text is cut before decimalFieldValue parses
// the UTF-8 string.
std::string ItemText(HWND dialog, int id) {
  wchar_t text[64] = L"";
  GetDlgItemTextW(dialog, id, text, 64);
  return Utf8(text);
}

}  // namespace

TPrefDlg::TPrefDlg(HWND parent, const TPreferences& shown, std::vector<uint32_t>& customColors,
                   std::function<void(const TPreferences&)> confirm)
    : TDialog(parent, IDD_PREFERENCES), prefs_(shown), customColors_(customColors), confirm_(std::move(confirm)) {
  OnCommand(IDOK, &TPrefDlg::CmOk);
  OnCommand(IDC_PREF_ADDSHELLVERB, &TPrefDlg::EvAddToAllFileTypes);
}

void TPrefDlg::SetupWindow() {
  // TRUE makes SetDlgItemInt show the value as signed, so -1 appears as -1 rather than as a large
  // unsigned number.
  for (const Number& n : kNumbers) SetDlgItemInt(hwnd_, n.id, UINT(prefs_.*n.value), TRUE);
  for (const Switch& s : kSwitches) CheckDlgButton(hwnd_, s.id, prefs_.*s.value ? BST_CHECKED : BST_UNCHECKED);
  // Records each swatch control's rectangle in client coordinates. Width and height are
  // overwritten on each pass, so the last swatch's size serves for all of them.
  for (size_t i = 0; i < kPrefColorCount; ++i) {
    RECT r{};
    GetWindowRect(GetDlgItem(hwnd_, int(IDC_PREF_SWATCH0 + i)), &r);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    SwatchOrigins[i] = POINT{r.left, r.top};
    SwatchWidth = r.right - r.left;
    SwatchHeight = r.bottom - r.top;
  }
}

INT_PTR TPrefDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      Paint();
      return TRUE;
    case WM_LBUTTONUP:
      ChooseColorAt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return TRUE;
  }
  return TDialog::DialogProc(msg, wp, lp);
}

void TPrefDlg::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  for (size_t i = 0; i < kPrefColorCount; ++i) {
    const RECT r{SwatchOrigins[i].x, SwatchOrigins[i].y, SwatchOrigins[i].x + SwatchWidth,
                 SwatchOrigins[i].y + SwatchHeight};
    HBRUSH brush = CreateSolidBrush(prefs_.colors[i]);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  EndPaint(hwnd_, &ps);
}

void TPrefDlg::ChooseColorAt(int32_t x, int32_t y) {
  for (size_t i = 0; i < kPrefColorCount; ++i) {
    const POINT o = SwatchOrigins[i];
    // Strictly inside: a click on the swatch's border opens nothing.
    if (!(o.x < x && x < o.x + SwatchWidth && o.y < y && y < o.y + SwatchHeight)) continue;
    // The shared list is filled with the initial colours on the first pick, when it is still
    // empty.
    if (customColors_.empty()) {
      const auto first = initialCustomColors();
      customColors_.assign(first.begin(), first.end());
    }
    ColorDialogRequest request;
    request.owner = hwnd_;
    request.color = prefs_.colors[i];
    request.customColors = customColors_;
    const ColorDialogAnswer answer = prompt().colorDialog(request);
    // Taken back even when the pick is cancelled, but only if the answer keeps the list's length;
    // otherwise the caller's list stays as it was.
    if (answer.customColors.size() == customColors_.size()) customColors_ = answer.customColors;
    if (answer.confirmed) {
      prefs_.colors[i] = answer.color;
      // Invalidates the whole dialog, which repaints every swatch.
      InvalidateRect(hwnd_, nullptr, TRUE);
    }
    // Only the first swatch that contains the point is handled.
    return;
  }
}

void TPrefDlg::ReadControls() {
  // Every control is read before the check, so after a refused OK, prefs_ already holds the typed
  // values.
  for (const Number& n : kNumbers) prefs_.*n.value = decimalFieldValue(ItemText(hwnd_, n.id));
  for (const Switch& s : kSwitches) prefs_.*s.value = IsDlgButtonChecked(hwnd_, s.id) == BST_CHECKED;
}

void TPrefDlg::CmOk() {
  ReadControls();
  // A refusal shows its message and leaves the dialog open; confirm runs only once the numbers are
  // accepted.
  if (const auto refusal = preferenceNumbersRefusal(prefs_)) {
    showMessage(*refusal, hwnd_);
    return;
  }
  if (confirm_) confirm_(prefs_);
  CloseWindow(IDOK);
}

void TPrefDlg::EvAddToAllFileTypes() {
  if (showMessage(shellVerbQuestion(), hwnd_) != MsgAnswer::Yes) return;
  TWinRegistry registry;
  // Registers the verb for this program's path. A refusal is shown, while success shows nothing.
  if (const auto refusal = registerShellVerb(registry, ProgramPath())) showMessage(*refusal, hwnd_);
}

}  // namespace ryx::win

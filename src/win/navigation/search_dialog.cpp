/*
 * Drives the search dialog with a shared TSearchMemory and a settings file. Setup reads the saved
 * type, direction and case choices from the file, then shows them with the remembered phrase. A
 * search only calls the callback; the caller reads the controls through the public getters. Cancel
 * or close copies the controls into memory and writes the choices back to the file.
 */
#include "win/navigation/search_dialog.h"

#include "core/document/command_ids.h"
#include "win/names/dialog_text.h"
#include "win/ui/text_convert.h"

namespace ryx::win {
namespace {

// Indexed by SearchType, from the hex value type to the Unicode type; Type() and SetType() map
// between index and button.
const int kTypeButtons[] = {IDC_SEARCH_HEXVALUE, IDC_SEARCH_DECVALUE, IDC_SEARCH_BYTELIST, IDC_SEARCH_ASCII,
                            IDC_SEARCH_UNICODE};

}  // namespace

TSearchDlg::TSearchDlg(HWND parent, TSearchMemory& memory, const std::string& settingsPath,
                       std::function<void()> searchAgain)
    : TDialog(parent, IDD_SEARCH), memory_(memory), settings_(settingsPath), searchAgain_(std::move(searchAgain)) {
  OnCommand(IDC_SEARCH_GO, &TSearchDlg::CmSearch);
  OnCommand(IDOK, &TSearchDlg::CmSearch);
}

void TSearchDlg::SetupWindow() {
  SendDlgItemMessageW(hwnd_, IDC_SEARCH_PHRASE, EM_LIMITTEXT, kSearchPhraseLength, 0);
  // The settings file replaces the choices held in memory each time the dialog opens.
  memory_.choices = readSearchChoices(settings_);
  SetPhrase(memory_.phrase);
  SetType(memory_.choices.type);
  CheckRadioButton(hwnd_, IDC_SEARCH_FORWARD, IDC_SEARCH_BACKWARD,
                   memory_.choices.backward ? IDC_SEARCH_BACKWARD : IDC_SEARCH_FORWARD);
  CheckDlgButton(hwnd_, IDC_SEARCH_CASE, memory_.choices.caseSensitive ? BST_CHECKED : BST_UNCHECKED);
}

// The edit limit counts UTF-16 characters, but one character can take more than one ANSI byte. The
// converted text is therefore cut again to kSearchPhraseLength bytes.
std::string TSearchDlg::Phrase() const { return AnsiItemText(hwnd_, IDC_SEARCH_PHRASE).substr(0, kSearchPhraseLength); }

void TSearchDlg::SetPhrase(const std::string& phrase) {
  SetDlgItemTextW(hwnd_, IDC_SEARCH_PHRASE, WideFromAnsi(phrase).c_str());
}

SearchType TSearchDlg::Type() const {
  for (uint32_t t = 0; t < 5; ++t)
    if (IsDlgButtonChecked(hwnd_, kTypeButtons[t]) == BST_CHECKED) return SearchType(t);
  return kSearchHexValue;
}

void TSearchDlg::SetType(SearchType type) {
  // A type beyond the Unicode type checks the first button, the hex value.
  CheckRadioButton(hwnd_, IDC_SEARCH_HEXVALUE, IDC_SEARCH_UNICODE, kTypeButtons[type > kSearchUnicode ? 0u : uint32_t(type)]);
}

bool TSearchDlg::Backward() const { return IsDlgButtonChecked(hwnd_, IDC_SEARCH_BACKWARD) == BST_CHECKED; }

void TSearchDlg::SetForward() { CheckRadioButton(hwnd_, IDC_SEARCH_FORWARD, IDC_SEARCH_BACKWARD, IDC_SEARCH_FORWARD); }

bool TSearchDlg::CaseSensitive() const { return IsDlgButtonChecked(hwnd_, IDC_SEARCH_CASE) == BST_CHECKED; }

void TSearchDlg::CmSearch() { searchAgain_(); }

void TSearchDlg::Remember() {
  memory_.phrase = Phrase();
  memory_.choices = TSearchChoices{Type(), Backward(), CaseSensitive()};
  // Written on every close, so the next opening reads these choices back from the file.
  writeSearchChoices(settings_, memory_.choices);
}

INT_PTR TSearchDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  if ((msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) || msg == WM_CLOSE) {
    Remember();
    CloseWindow(IDCANCEL);
    return TRUE;
  }
  return TDialog::DialogProc(msg, wp, lp);
}

}  // namespace ryx::win

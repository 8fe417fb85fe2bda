// The modeless search dialog: the phrase, its type, the case option and the
// direction. "搜索(再次)" asks the document to search; the document reads
// the choices here and keeps the last hit in the dialog. The type, direction
// and case choices come from the settings file when it opens and go back to
// it when it closes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/search/search_choices.h"
#include "core/search/search_phrase.h"
#include "core/settings/profile.h"
#include "win/ui/dialog.h"

namespace ryx::win {

// What outlives the dialog: the phrase and the last choices.
struct TSearchMemory {
  std::string phrase;
  TSearchChoices choices;
};

class TSearchDlg : public TDialog {
 public:
  TSearchDlg(HWND parent, TSearchMemory& memory, const std::string& settingsPath, std::function<void()> searchAgain);
  bool IsOpen() const { return hwnd_ != nullptr; }

  // The field's text, cut to the phrase length, in the ANSI code page.
  std::string Phrase() const;
  void SetPhrase(const std::string& phrase);
  SearchType Type() const;
  void SetType(SearchType type);
  bool Backward() const;
  void SetForward();
  bool CaseSensitive() const;

  uint32_t lastHit = 0xFFFFFFFF;

 protected:
  void SetupWindow() override;
  INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void CmSearch();
  void Remember();

  TSearchMemory& memory_;
  TProfileFile settings_;
  std::function<void()> searchAgain_;
};

}  // namespace ryx::win

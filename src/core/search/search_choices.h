// The search dialog's last choices, kept in the settings file's "Dialogs"
// section: read when the dialog opens, written when it closes. Values out of
// range read as the first choice.
#pragma once
#include "core/search/search_phrase.h"
#include "core/settings/profile.h"

namespace ryx {

struct TSearchChoices {
  SearchType type = kSearchHexValue;
  bool backward = false;
  bool caseSensitive = false;
};

TSearchChoices readSearchChoices(const IProfile& profile);
// False when the settings file cannot be written.
bool writeSearchChoices(IProfile& profile, const TSearchChoices& choices);

}  // namespace ryx

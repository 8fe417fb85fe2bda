/*
 * Loads and stores the search dialog's type, direction and case options in the profile's Dialogs
 * section.
 */
#include "core/search/search_choices.h"

namespace ryx {
namespace {

const char kSection[] = "Dialogs";

}  // namespace

TSearchChoices readSearchChoices(const IProfile& profile) {
  TSearchChoices c;
  // Read unsigned, as the profile's own integer reader does: "-1" is huge.
  const uint32_t type = uint32_t(profile.getInt(kSection, "SearchType", 0));
  // Any type past kSearchUnicode falls back to kSearchHexValue.
  c.type = type > kSearchUnicode ? kSearchHexValue : SearchType(type);
  // Only exactly 1 means backward; other values, such as 2, read as forward.
  c.backward = uint32_t(profile.getInt(kSection, "SearchDir", 0)) == 1;
  c.caseSensitive = profile.getInt(kSection, "SearchCase", 0) != 0;
  return c;
}

bool writeSearchChoices(IProfile& profile, const TSearchChoices& choices) {
  // Stops at the first failed write and returns false. The type is written as an integer, the
  // direction and case as "1" or "0".
  return profile.writeInt(kSection, "SearchType", choices.type) &&
         profile.writeString(kSection, "SearchDir", choices.backward ? "1" : "0") &&
         profile.writeString(kSection, "SearchCase", choices.caseSensitive ? "1" : "0");
}

}  // namespace ryx

// The identifiers the string and menu phases look for in the code: every
// non-empty string of the string tables, and every menu item, read from the
// resource directory (first language of each resource, see core/resources).
#pragma once
#include <cstdint>
#include <vector>

#include "core/image/scan_image.h"

namespace ryx {

struct TResourceId {
  uint32_t id = 0;
  uint32_t textOffset = 0;  // string: its length word; menu item: its UTF-16 text
};

// In directory order. Malformed directories end the walk with what was read.
std::vector<TResourceId> stringTableIds(const TScanImage& image);
// Menu item identifiers (normal templates: the 16-bit ids sign-extended);
// popups and separators are left out.
std::vector<TResourceId> menuItemIds(const TScanImage& image);

}  // namespace ryx

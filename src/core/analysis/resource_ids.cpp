/*
 * Flattens the string-table strings, and the menu items that carry an id, into id/text-offset
 * pairs for the string and menu phases.
 */
#include "core/analysis/resource_ids.h"

#include "core/resources/menu_resources.h"
#include "core/resources/string_table.h"

namespace ryx {

std::vector<TResourceId> stringTableIds(const TScanImage& image) {
  std::vector<TResourceId> out;
  for (const TResourceString& s : readStringTable(image).strings) out.push_back({s.id, s.lengthOffset});
  return out;
}

std::vector<TResourceId> menuItemIds(const TScanImage& image) {
  std::vector<TResourceId> out;
  for (const TMenuResource& menu : listMenuResources(image).menus) {
    // A menu resource with a zero data offset is skipped.
    if (!menu.dataOffset) continue;
    for (const TMenuItem& item : readMenuTemplate(image, menu.dataOffset, menu.dataSize).items)
      if (item.hasId()) out.push_back({item.id, item.textOffset});
  }
  return out;
}

}  // namespace ryx

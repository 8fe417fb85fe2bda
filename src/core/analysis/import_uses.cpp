/*
 * Lists a function's uses for the imports dialog by matching the module's descriptors, in order,
 * against the scan's import table on module-name and name offsets.
 */
#include "core/analysis/import_uses.h"

#include <algorithm>
#include <cstdio>

namespace ryx {

std::vector<TListRow> importUses(const TImageInfo& image, const TImpRefs& table, const TImportModuleEntry& module,
                                 uint32_t function) {
  std::vector<TListRow> rows;
  for (const TImportDescriptorRef& d : module.descriptors) {
    auto found = std::find_if(table.begin(), table.end(), [&](const TImpRef& r) {
      return r.moduleNameOffset == d.nameOffset && r.nameOffset == function;
    });
    // No record for this descriptor: the same module may have more descriptors to try.
    if (found == table.end()) continue;
    for (uint32_t p : found->refs) {
      char text[32];
      std::snprintf(text, sizeof text, " %.8X  -  :%.8X", p, image.offsetToAddress(p));
      rows.push_back({text, p});
    }
    // Only the first descriptor with a record is listed; later ones are not searched.
    break;
  }
  return rows;
}

}  // namespace ryx

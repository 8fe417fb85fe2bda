// What the imports dialog lists: the modules of the import directory, the
// functions of one module, and the places in the code that use a function
// (the scan's part, core/analysis/import_uses.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/image/image_info.h"
#include "core/image/list_rows.h"
#include "core/settings/profile.h"

namespace ryx {

// One import descriptor naming a module.
struct TImportDescriptorRef {
  uint32_t descriptorOffset = 0;
  uint32_t nameOffset = 0;  // the module name's file offset
};

struct TImportModuleEntry {
  std::string name;
  std::vector<TImportDescriptorRef> descriptors;  // in file order
};

enum class TImportListState {
  Read,
  NotPe,
  BadDirectory  // no import directory inside the file
};

// The modules in file order, one entry per descriptor; or, sorted, one entry
// per module name (its descriptors chained) in alphabetical order. The walk
// ends at the first descriptor without a name or leaving the file;
// descriptors whose name does not map are skipped.
TImportListState importModules(const TImageInfo& image, const ByteReader& file, bool sorted,
                               std::vector<TImportModuleEntry>& out);

// The functions of a module's descriptors: names with the file offset of the
// name as data, ordinals as "OZ: %.4X" with the table entry & 8000FFFFh;
// sorted alphabetically when asked.
std::vector<TListRow> importFunctions(const TImageInfo& image, const ByteReader& file,
                                      const TImportModuleEntry& module, bool sorted);

// Whether the lists keep the file's order (Dialogs/KeepOrigImport, default
// on; any nonzero value is on), and storing the choice.
bool readKeepImportOrder(const IProfile& profile);
void writeKeepImportOrder(IProfile& profile, bool keep);

}  // namespace ryx

// The imports dialog's reference list: the places in the code that use a
// function, from the scan's import reference table.
#pragma once
#include <cstdint>
#include <vector>

#include "core/analysis/ref_tables.h"
#include "core/image/import_list.h"

namespace ryx {

// The uses of a function, " %.8X  -  :%.8X" with each offset and its memory
// address: those of the first descriptor of the module that has any.
std::vector<TListRow> importUses(const TImageInfo& image, const TImpRefs& table,
                                 const TImportModuleEntry& module, uint32_t function);

// The reference list while the scan still writes the import table.
constexpr const char kImportScanBusy[] = "导入扫描不完成还!";

}  // namespace ryx

// The string and menu phases' search: the code that uses each identifier.
#pragma once
#include <vector>

#include "core/analysis/decode_cache.h"
#include "core/analysis/operand_cache.h"
#include "core/analysis/ref_tables.h"
#include "core/analysis/resource_ids.h"
#include "core/analysis/scan_control.h"

namespace ryx {

// The sections the identifier search reads: executable, raw data inside the file.
std::vector<TScanSection> idSearchSections(const TScanImage& image);

// For every identifier the instructions that hold it as an operand. The code
// is searched for the identifier's low byte (identifiers below 80h) or its
// four bytes; the instruction before each hit (as previousInstruction finds
// it) counts when it lies behind the last one counted, is no compare, jump
// (or, for menus, "db") and names the identifier as an operand. The result
// holds the identifiers with uses, sorted by identifier.
TIdRefs searchIdUses(const TScanImage& image, const std::vector<TResourceId>& ids, bool menus,
                     TDecodeCache& lengths, TOperandCache& operands, const TScanControl& control);

}  // namespace ryx

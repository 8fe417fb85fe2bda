// The import phase of the scan: every thunk of the import directory, and the
// code that uses its import address table slot.
#pragma once
#include <cstdint>
#include <vector>

#include "core/analysis/decode_cache.h"
#include "core/analysis/ref_tables.h"
#include "core/analysis/scan_control.h"
#include "core/image/scan_image.h"

namespace ryx {

struct TImportSlot {
  uint32_t iatAddress = 0;
  uint32_t moduleNameOffset = 0;
  uint32_t nameOffset = 0;
};

// The thunks in directory order. A thunk whose hint/name entry does not map
// is left out (its slot still counts).
std::vector<TImportSlot> importSlots(const TScanImage& image);

// The sections the slot search reads: executable, and their raw data inside
// the file.
std::vector<TScanSection> importSearchSections(const TScanImage& image);

// The uses of every slot, in slot order; only slots with uses are kept. A use
// is the instruction that holds the slot address; a jump through the slot
// (FF 25, an import thunk) counts, and so do the uses of the thunk's own
// address, followed through chains of thunks, each address once.
TImpRefs searchImportUses(const TScanImage& image, const std::vector<TImportSlot>& slots, TDecodeCache& cache,
                          const TScanControl& control);

}  // namespace ryx

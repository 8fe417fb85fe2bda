// The whole reference scan of a loaded file, phase by phase, publishing each
// table when its phase ends: imports, jumps and calls, string identifiers,
// menu identifiers. Runs in the calling thread; the check thread and
// "ryx refs" both run it.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "core/analysis/ref_tables.h"
#include "core/disasm/instruction_set.h"
#include "core/analysis/scan_control.h"
#include "core/image/image_info.h"

namespace ryx {

struct TScanOptions {
  // The exhaustive code scan (the ScanMode setting): an instruction is
  // decoded at every byte, so calls hidden in other instructions' bytes count.
  bool extreme = false;
  TInstructionSet set = TInstructionSet::Classic;  // the tables that decode the code
};

// Scans the image's bytes (its file block) into tables. Ends early, with the
// tables found so far and empty ones for the rest, once stop is set.
void runCheckScan(const TImageInfo& image, const TScanOptions& options, TRefTables& tables,
                  const TScanCallbacks& callbacks, const std::atomic<bool>& stop);

// The status text that ends a scan.
std::string scanSummary(const TRefTables& tables);

}  // namespace ryx

// The address that starts every listing line: ":" and the memory address, or
// a blank and the file offset, then a blank (10 columns).
#pragma once
#include <cstdint>

#include "core/listing/line_sources.h"
#include "core/listing/line_writer.h"

namespace ryx {

constexpr uint32_t kAddressColumnWidth = 10;

// The address shown for a file offset (TImageInfo::displayAddress; a file
// without an image model shows as one without an MZ signature).
uint32_t shownAddress(const TLineSources& src, uint32_t offset, bool memoryAddresses);

// Returns the address shown.
uint32_t putAddressColumn(LineWriter& w, uint32_t offset, const TLineSources& src, bool memoryAddresses);

}  // namespace ryx

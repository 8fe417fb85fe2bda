// The background of a whole code row: the tracer's line, a breakpoint, or both.
#pragma once
#include <cstdint>

#include "core/listing/listing_row.h"
#include "core/settings/settings.h"

namespace ryx {

// 0x00BBGGRR of the row's background; false for the window's own background.
bool rowBackgroundColour(RowBackground background, const TColors& colors, uint32_t& rgb);

}  // namespace ryx

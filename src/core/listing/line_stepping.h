// Walking the listing by whole lines, forward and back, without formatting.
#pragma once
#include <cstdint>

#include "core/listing/line_sources.h"

namespace ryx {

// The line start `count` code lines after `offset` (string state starting
// at 0); stops at the end of the file.
uint32_t nextLine(const TLineSources& src, const TLineFormat& fmt, uint32_t offset, uint32_t count);

// The line start `count` code lines before `offset`. Code has no fixed line
// starts, so each step walks forward from 48 bytes earlier and takes the last
// line start before `offset`; it may differ from a start the listing showed.
uint32_t previousLine(const TLineSources& src, const TLineFormat& fmt, uint32_t offset, uint32_t count);

// The start of the row after the one at `offset`: 16 bytes on in hex mode,
// the next code line otherwise.
uint32_t nextRowStart(bool hexMode, const TLineSources& src, const TLineFormat& fmt, uint32_t offset);

}  // namespace ryx

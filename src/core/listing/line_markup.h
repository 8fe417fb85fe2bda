// The listing's line markup: the line's pieces are written with their
// colours, and each reference number whose target lies in the file is
// coloured and gets a hot spot as it is written; numbers are re-formatted for
// the address display mode; a 32-bit fs offset names its TIB field at the end
// of the line. Files that are neither MZ nor PE get no colours for numbers
// and no hot spots.
#pragma once
#include <cstdint>

#include "core/listing/disassembly.h"
#include "core/listing/hot_spot.h"
#include "core/listing/line_sources.h"

namespace ryx {

// Disassembly of the line at `at` and its markup into out (400 characters
// hold any line); leaves `at` on the next line. Returns the hot spots recorded.
uint32_t formatListingLine(TLinePosition& at, uint32_t reach, const TLineSources& src,
                           const TLineFormat& fmt, const TLinePlace& place, THotSpotList& spots,
                           char* out, uint32_t capacity);

}  // namespace ryx

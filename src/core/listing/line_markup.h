// Turns the reference markers of a formatted line into colours and click
// targets: each number whose target lies in the file is coloured and gets a
// hot spot; numbers are re-formatted for the address display mode; a 32-bit
// fs offset names its TIB field at the end of the line.
#pragma once
#include <cstdint>

#include "core/listing/disassembly.h"
#include "core/listing/hot_spot.h"
#include "core/listing/line_sources.h"

namespace ryx {

// Marks up `line` (the text of the line at image offset `lineOffset`) into
// out, which the line never overflows: what does not fit is cut. Files that
// are neither MZ nor PE lose their markers and get no hot spots.
void markupLine(const char* line, uint32_t lineOffset, const TLineSources& src, const TLineFormat& fmt,
                const TLinePlace& place, THotSpotList& spots, char* out, uint32_t capacity);

// Disassembly of the line at `at` and its markup into out (400 characters
// hold any line); leaves `at` on the next line. Returns the hot spots recorded.
uint32_t formatListingLine(TLinePosition& at, uint32_t reach, const TLineSources& src,
                           const TLineFormat& fmt, const TLinePlace& place, THotSpotList& spots,
                           char* out, uint32_t capacity);

}  // namespace ryx

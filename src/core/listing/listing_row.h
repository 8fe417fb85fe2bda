// One painted row of the listing, as the window draws it: marked-up text
// (colour switches only; the window splits it with splitColouredRuns), the
// image offset the row belongs to, its background and its hot spots.
// Code and hex rows hold the file's own bytes (drawn in the ANSI code page);
// the other rows hold the program's texts in UTF-8.
#pragma once
#include <cstdint>

#include "core/disasm/markup_codes.h"

namespace ryx {

enum class RowKind : uint8_t { Code, Hex, Blank, EntryMarker, TlsMarker, NameHeader, References, EndRule };

enum class RowBackground : uint8_t { None, Trace, Breakpoint, TraceOnBreakpoint };

struct TListingRow {
  RowKind kind = RowKind::Blank;
  RowBackground background = RowBackground::None;
  uint32_t offset = 0;        // the row's LineOffsets entry
  uint32_t firstHotSpot = 0;  // into the screen's hot spots
  uint32_t hotSpotCount = 0;
  char text[kListingLineCapacity] = {};
};

}  // namespace ryx

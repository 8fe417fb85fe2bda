// Switching between the listing's view modes, and the scroll bar's range and
// position in each mode.
#pragma once
#include <cstdint>

#include "core/document/view_state.h"
#include "core/listing/listing_view.h"

namespace ryx {

class TImageInfo;

// Disassembly with `bits` (32 or 16); false when that mode was shown already.
bool selectCodeMode(TViewState& v, uint32_t bits);
// The hex dump; false when it was shown already. Leaving the character column's
// cursor on a whole byte happens either way.
bool selectHexMode(TViewState& v);
// Positions as memory addresses or as file offsets; false when nothing
// changes, also for memory addresses of a file that is neither DOS nor PE.
bool selectAddressKind(TViewState& v, bool memoryAddresses, const TImageInfo& image);
// Whether memory addresses can be shown for the image.
bool canShowMemoryAddresses(const TImageInfo& image);

// Scroll bar range 0 .. scrollRangeMax and the position of the top row.
// wholeLines: the rows that fit the window wholly. Both fit a signed int.
int32_t scrollRangeMax(const TViewState& v, uint32_t wholeLines);
int32_t scrollPosition(const TViewState& v);

// The listing's view of the document: its modes, the relocation-marks setting
// and whether incoming references are shown.
TListingView listingViewOf(const TViewState& v, bool markRelocations, bool showCodeReferences);

}  // namespace ryx

/*
 * Each select function edits the TViewState in place and answers whether the shown mode changed,
 * so a caller redraws only then. The scroll functions give TopOffset in scroll-bar units: 16-byte
 * rows in hex mode, bytes in code mode, clamped to 0 .. INT_MAX.
 */
#include "core/document/view_modes.h"

#include <algorithm>
#include <climits>

#include "core/image/image_info.h"

namespace ryx {
namespace {

// Negative values, such as a hex file with fewer rows than the window, become 0.
int32_t asScrollValue(int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, INT_MAX)); }

}  // namespace

bool selectCodeMode(TViewState& v, uint32_t bits) {
  if (!v.HexMode && v.Bits == bits) return false;
  v.Bits = bits;
  v.HexMode = 0;
  return true;
}

bool selectHexMode(TViewState& v) {
  // Runs before the early return, so it applies also when hex mode was already on.
  if (v.CursorState == 2) v.CursorLowNibble = 0;
  if (v.HexMode) return false;
  v.HexMode = 1;
  return true;
}

bool canShowMemoryAddresses(const TImageInfo& image) { return image.isMZ || image.isPE; }

bool selectAddressKind(TViewState& v, bool memoryAddresses, const TImageInfo& image) {
  if ((v.VirtualOffsets != 0) == memoryAddresses) return false;
  if (memoryAddresses && !canShowMemoryAddresses(image)) return false;
  v.VirtualOffsets = memoryAddresses;
  return true;
}

int32_t scrollRangeMax(const TViewState& v, uint32_t wholeLines) {
  if (v.FileSize < 2) return 0;
  // Example: FileSize 0x100 is 16 rows; with 10 whole lines the max is 16 + 2 - 10 = 8.
  if (v.HexMode) return asScrollValue(int64_t(v.FileSize >> 4) + 2 - int64_t(wholeLines));
  return asScrollValue(int64_t(v.FileSize) - 1);
}

int32_t scrollPosition(const TViewState& v) {
  if (v.FileSize < 2) return 0;
  return asScrollValue(v.HexMode ? v.TopOffset >> 4 : v.TopOffset);
}

TListingView listingViewOf(const TViewState& v, bool markRelocations, bool showCodeReferences) {
  TListingView view;
  view.hexMode = v.HexMode != 0;
  view.bits = v.Bits;
  view.virtualOffsets = v.VirtualOffsets != 0;
  view.autoStrings = v.AutoStrings != 0;
  view.markRelocations = markRelocations;
  view.showCodeReferences = showCodeReferences;
  view.tracePosition = uint32_t(v.TracePosition);
  return view;
}

}  // namespace ryx

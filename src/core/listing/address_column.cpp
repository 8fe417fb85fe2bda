/*
 * Writes the ten-column address that starts a listing line, with TImageInfo::displayAddress
 * choosing between memory address and file offset.
 */
#include "core/listing/address_column.h"

#include "core/image/image_info.h"

namespace ryx {

uint32_t shownAddress(const TLineSources& src, uint32_t offset, bool memoryAddresses) {
  // Used when src.info is null, so callers need no image model.
  static const TImageInfo noImage;
  return (src.info ? *src.info : noImage).displayAddress(offset, memoryAddresses);
}

uint32_t putAddressColumn(LineWriter& w, uint32_t offset, const TLineSources& src, bool memoryAddresses) {
  const uint32_t shown = shownAddress(src, offset, memoryAddresses);
  w.put(memoryAddresses ? ':' : ' ');
  w.hex(shown, 8);
  w.put(' ');
  return shown;
}

}  // namespace ryx

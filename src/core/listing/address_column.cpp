#include "core/listing/address_column.h"

#include "core/image/image_info.h"

namespace ryx {

void putAddressColumn(LineWriter& w, uint32_t offset, const TLineSources& src, bool memoryAddresses) {
  w.put(memoryAddresses ? ':' : ' ');
  w.hex(displayAddress(offset, src.image, src.fileSize, memoryAddresses), 8);
  w.put(' ');
}

}  // namespace ryx

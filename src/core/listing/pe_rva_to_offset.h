// RVA to file offset read straight from the PE headers in the image, for
// callers that have the bytes but no parsed image model.
#pragma once
#include <cstdint>

namespace ryx {

// kNone when nothing maps: an image below 512 bytes, without a "PE" header
// whose section table fits, or an RVA that no section's raw data covers. RVAs
// below the first section (both its address and its raw pointer) are the
// header and map to themselves; outSectionRva and outSectionSize then receive
// ImageBase and the first raw pointer, else the section's VirtualAddress and
// SizeOfRawData. The result may lie behind a truncated file's end.
uint32_t peRvaToOffset(uint32_t rva, const uint8_t* image, uint32_t size,
                       uint32_t* outSectionRva = nullptr, uint32_t* outSectionSize = nullptr);

}  // namespace ryx

// One hex-dump line: address, the bytes in pairs, and the bytes as characters.
#pragma once
#include <cstdint>

#include "core/listing/line_sources.h"

namespace ryx {

// Capacity HexDump needs for `bytesPerLine` bytes, terminating zero included.
uint32_t hexLineCapacity(uint32_t bytesPerLine);

// Writes the line of `bytesPerLine` bytes at `offset` into out; bytes stop at
// the end of the file. Does not move: the caller steps by bytesPerLine. A
// buffer below hexLineCapacity shows a message and is left empty (false).
bool HexDump(uint32_t offset, const TLineSources& src, uint32_t bytesPerLine, char* out,
             uint32_t capacity, bool memoryAddresses);

}  // namespace ryx

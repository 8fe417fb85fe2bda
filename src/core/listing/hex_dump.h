// One hex-dump line: address, the bytes in pairs, and the bytes as characters.
#pragma once
#include <cstdint>

#include "core/listing/line_sources.h"
#include "core/listing/line_writer.h"

namespace ryx {

// Capacity HexDump needs for `bytesPerLine` bytes, terminating zero included.
uint32_t hexLineCapacity(uint32_t bytesPerLine);

// Writes the line of `bytesPerLine` bytes at `offset` into out; bytes stop at
// the end of the file. Does not move: the caller steps by bytesPerLine. A
// buffer below hexLineCapacity shows a message and is left empty (false).
bool HexDump(uint32_t offset, const TLineSources& src, uint32_t bytesPerLine, char* out,
             uint32_t capacity, bool memoryAddresses);

// The part of a hex line after its address column: `count` bytes of a line
// of `bytesPerLine`, in pairs, then as characters.
void putHexBytes(LineWriter& w, const uint8_t* bytes, uint32_t count, uint32_t bytesPerLine);

}  // namespace ryx

// Where a code line ends and what it shows, decided before anything is
// written: the step from line to line needs only this.
#pragma once
#include <cstdint>

#include "core/listing/line_sources.h"

namespace ryx {

enum class LineKind : uint8_t {
  Instruction,
  ByteString,   // a one-byte text string
  Utf16String,  // a UTF-16 text string, one character per unit
  Bytes         // "db" and the bytes: the byte before a string, a cut instruction, the file's tail
};

struct TLineExtent {
  LineKind kind = LineKind::Bytes;
  uint32_t end = 0;          // offset behind the line
  uint8_t nextState = 0;     // string state for the next line
  bool terminated = false;   // a string line whose last byte or unit is its zero terminator
};

// The line at `offset` with the incoming string state; it ends at `reach` at
// the latest (reach <= file size, offset < reach).
TLineExtent measureLine(uint32_t offset, uint8_t stringState, uint32_t reach, const TLineSources& src,
                        const TLineFormat& fmt);

}  // namespace ryx

// The decoder's constant tables: one-byte map, two-byte map (after 0F) and
// the x87 escapes D8...DF.
#pragma once
#include "core/disasm/opcode_entry.h"

namespace ryx::disasm {

extern const OpcodeEntry kOneByteMap[256];

// Row of 0F xx; an absent row is the undecodable entry.
const OpcodeEntry& twoByteEntry(uint8_t second);

// Eight rows per escape byte D8...DF, indexed by the ModRM reg field.
extern const X87Entry kX87Map[8][8];

}  // namespace ryx::disasm

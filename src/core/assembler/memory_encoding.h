// The ModRM encodings of one memory operand: every way of writing its
// registers and displacement with the given address size, in the order
// that prefers the conventional one (no SIB when none is needed, the
// displacement's shortest width first).
#pragma once
#include <cstdint>
#include <vector>

#include "core/assembler/asm_syntax.h"

namespace ryx::assembler {

struct TMemoryEncoding {
  uint8_t modrm;  // mod and r/m; the reg field stays 0
  bool hasSib;
  uint8_t sib;
  uint8_t dispLength;  // 0, 1, 2 or 4
  uint32_t disp;
};

// False when the operand's registers cannot address memory at this size.
bool memoryEncodings(const TAsmOperand& m, bool addr16, std::vector<TMemoryEncoding>& out);

// Whether a number fits a field of `bytes` bytes: as it is, or, when it was
// written negative, sign-extended. FFFFFFFF is no word; -1 is.
bool fitsIn(uint32_t value, bool negative, uint32_t bytes);

// Whether `value` is a sign-extended byte at the width of `bits` (16 or 32).
bool fitsSignedByte(uint32_t value, bool negative, uint32_t bits);

}  // namespace ryx::assembler

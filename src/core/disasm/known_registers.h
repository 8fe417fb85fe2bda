// Register values the tracer has pinned down, as the decoder reads them: the
// first 35 bytes of the tracer's register context. Three masks (byte, word and
// dword registers; bit r = register r is known) and eight little-endian
// dword values, EAX...EDI. Kept byte-packed so the tracer can embed it as is.
#pragma once
#include <cstdint>

namespace ryx {

struct TKnownRegs {
  uint8_t fixed8 = 0;
  uint8_t fixed16 = 0;
  uint8_t fixed32 = 0;
  uint8_t values[32] = {};

  // size: 0 byte, 1 word, 2 dword; reg: 0...7 in the instruction-set order.
  bool known(uint32_t size, uint32_t reg) const {
    uint8_t mask = size == 0 ? fixed8 : size == 1 ? fixed16 : fixed32;
    return mask >> reg & 1;
  }

  // AH...BH (byte registers 4...7) are the second byte of EAX...EBX.
  uint32_t value(uint32_t size, uint32_t reg) const {
    if (size == 0) return reg < 4 ? values[4 * reg] : values[4 * (reg - 4) + 1];
    const uint8_t* v = values + 4 * reg;
    uint32_t dword = uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
    return size == 1 ? dword & 0xFFFF : dword;
  }
};

static_assert(sizeof(TKnownRegs) == 35, "the tracer's register context starts with exactly these bytes");

}  // namespace ryx

// The rows of EVEX-encoded AVX-512 (F, CD, BW, DQ, VL): constant rows keyed
// by the opcode map, the opcode, the mandatory prefix, EVEX.W and whether
// ModRM names a register. The decoder asks them only with the modern
// instruction set, for 62 followed by a byte whose top two bits are set.
#pragma once
#include <cstdint>

#include "core/disasm/modern_rows.h"

namespace ryx::disasm {

// What EVEX.b may mean for a row.
enum EvexFeature : uint8_t {
  kBroadcast = 1,  // with a memory operand: one element broadcast {1toN}
  kRounding = 2,   // with register operands: a rounding mode {rn-sae} ...
  kSae = 4,        // with register operands: {sae}
  kScalar = 8,     // a scalar row: its registers are xmm whatever EVEX.L'L says
  kElementScale = 16,  // a one-byte displacement counts elements, not vectors (vexpandps)
  kOnly128 = 32        // EVEX.L'L must be 0 (vpinsrb, vpextrw, vinsertps)
};

enum EvexW : uint8_t { kW0 = 0, kW1 = 1, kWIG = 2 };

struct TEvexRow {
  uint8_t map;
  uint8_t opcode;
  MandatoryPrefix prefix;
  EvexW w;
  ModForm form;
  uint8_t vvvvAt;  // as TModernRow::vvvvAt
  uint8_t features;
  OpcodeEntry row;
};

// The row for these keys, or null.
const TEvexRow* evexRow(ModernMap map, uint8_t opcode, MandatoryPrefix prefix, bool w, bool registerForm);

}  // namespace ryx::disasm

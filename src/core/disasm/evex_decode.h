// The EVEX prefix (62 P0 P1 P2) of AVX-512: its fields into the record,
// the row of its map, opcode, prefix and W, and after the operands the parts
// that depend on them (compressed displacement, broadcast, rounding).
#pragma once
#include "core/disasm/decode_context.h"

namespace ryx::disasm {

// At the byte after 62, which has its top two bits set (else BOUND). False:
// undecodable (other prefixes before it, reserved bits, no such row).
bool evexRow(DisasmContext& c, uint8_t& op, const OpcodeEntry*& row, uint8_t& vvvvAt);

// After the operands of an EVEX row. False: undecodable.
bool finishEvex(DisasmContext& c);

// A gather's data registers are one step narrower than its qword indices
// when its elements are dwords (vgatherqps xmm0,[eax+ymm1*4],xmm2).
void narrowGatherData(DisasmContext& c, uint8_t opcode, const OpcodeEntry& row);

}  // namespace ryx::disasm

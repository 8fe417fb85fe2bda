// State of one decoding pass and the operand stage's entry points, shared by
// the instruction steps (decoder.cpp) and the operands (operands.cpp).
#pragma once
#include <cstdint>

#include "core/disasm/byte_cursor.h"
#include "core/disasm/instruction.h"
#include "core/disasm/opcode_entry.h"

namespace ryx::disasm {

struct DisasmContext {
  ByteCursor in;
  const uint8_t* imageStart;
  TInstruction& out;
  bool memoryOperand = false;  // an operand that a segment override can apply to
  SizeClass size = kNoSize;    // the row's size class after group resolution
};

inline TOperand emptyOperand() {
  TOperand o{};
  o.segment = kNoSegmentOverride;
  return o;
}

// The r/m operand of a ModRM byte: a register number, or a memory operand
// with its displacement read.
void decodeModRM(DisasmContext& c, uint8_t modrm, TOperand& m);

// Reads one operand's bytes into the record. False: undecodable.
bool decodeOperand(DisasmContext& c, operand::Kind kind, const TOperand& rm, TOperand& o);

}  // namespace ryx::disasm

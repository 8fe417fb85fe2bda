// State of one decoding pass, shared by the instruction steps (decoder.cpp)
// and the operand stage (operands.h).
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
  bool modern = false;         // the later instruction sets' tables too
  bool memoryOperand = false;  // an operand that a segment override can apply to
  SizeClass size = kNoSize;    // the row's size class after group resolution
  bool wide = false;           // VEX.L names ymm registers for this row
  uint8_t wideSize = 1;        // the register size a wide row names: 1 ymm, 2 zmm (EVEX.L'L)
  bool broadcast = false;      // EVEX.b with a memory operand
  bool elementScale = false;   // EVEX: a one-byte displacement counts elements
  uint8_t sibIndex = kNoSib;   // the SIB byte's index field, for the gathers
  static constexpr uint8_t kNoSib = 0xFF;
};

inline TOperand emptyOperand() {
  TOperand o{};
  o.segment = kNoSegmentOverride;
  return o;
}

}  // namespace ryx::disasm

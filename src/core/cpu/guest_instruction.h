// An instruction as the tracer reads it: its own run of prefixes (66, 67, 64,
// F0, F2, F3; a repeated one has the effect of one), then the one decoder on the
// rest. Memory operands become absolute and repetition is counted by the
// tracer, so only the operand and address size of the run reach the record.
#pragma once
#include <cstdint>

#include "core/disasm/instruction.h"

namespace ryx::cpu {

struct TGuestInstruction {
  TInstruction insn;       // the body, decoded with the run's sizes
  uint32_t prefixCount;    // bytes of the prefix run
  uint32_t bodyLength;     // bytes from the opcode on, as decoded
  bool fs;                 // the run holds a 64
  uint8_t repeat;          // 0, F2 or F3
  // An SSE form read with the later tables: its mandatory prefix (66, F2,
  // F3) or 0 for none; 0 for every other instruction.
  uint8_t vectorPrefix;
  // The body decoded, no prefix outside the run stands before its opcode and
  // no repeat prefix of the run is a later set's mandatory prefix.
  bool decoded;

  uint32_t length() const { return prefixCount + bodyLength; }
};

// Reads the instruction at `code`, of which `size` bytes exist (at least 1);
// the prefix run stops before the last of them and the body is read from at
// most 16 of them (zeros after). `address` is the instruction's guest address:
// branch targets in the record are guest addresses. operand16 and address16
// are the default sizes.
void readGuestInstruction(const uint8_t* code, uint32_t size, uint32_t address, bool operand16, bool address16,
                          TGuestInstruction& out);

}  // namespace ryx::cpu

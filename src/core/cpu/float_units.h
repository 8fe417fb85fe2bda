// The two halves of float_interpreter.h: the x87 unit (escapes D8-DF and
// WAIT) and the SSE unit (0F forms with their vector prefix). Their execute
// functions may change cpu and fpu before refusing a step: the caller hands
// them copies and keeps those only when the step is Ok. Memory is written
// only by a step that is Ok.
#pragma once
#include <cstdint>

#include "core/cpu/float_interpreter.h"

namespace ryx::cpu {

bool x87Instruction(const TInstruction& insn, TFloatAccess& access);
TRunResult executeX87(const TInstruction& insn, uint32_t address, TCpuState& cpu, TFloatState& fpu,
                      TGuestMemory& memory);

// Whether 0F `opcode` has forms the SSE unit runs: the tracer reads those
// with the later instruction sets' tables.
bool sseOpcode(uint8_t opcode);
bool sseInstruction(const TInstruction& insn, uint8_t vectorPrefix, TFloatAccess& access);
TRunResult executeSse(const TInstruction& insn, uint8_t vectorPrefix, uint32_t address, TCpuState& cpu,
                      TFloatState& fpu, TGuestMemory& memory);

}  // namespace ryx::cpu

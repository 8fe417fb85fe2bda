// The interpreter's x87 and SSE classes: the floating-point and vector
// instructions ordinary compiled code runs, over the guest's float state
// (float_state.h) besides its integer registers and memory. The arithmetic is
// the host's float units' (host_float_unit.h); without them every one is
// refused.
#pragma once
#include <cstdint>

#include "core/cpu/float_state.h"
#include "core/cpu/interpreter.h"

namespace ryx::cpu {

// What a float or vector record reaches in memory.
struct TFloatAccess {
  uint32_t width = 0;  // bytes of the memory operand; 0 for a register form
  bool write = false;
};

// Whether the record (with the vector prefix 0, 66, F2 or F3 of its SSE form)
// is one the interpreter runs, and what its memory operand reaches.
bool floatInstruction(const TInstruction& insn, uint8_t vectorPrefix, TFloatAccess& access);

// Runs the record as executeInstruction does the integer ones: `address` is
// its memory operand's place in `memory`; a refused or faulting step changes
// nothing.
// - x87: the loads, stores and arithmetic of every memory format but BCD,
//   the comparisons (C0-C3, and ZF PF CF for FCOMI/FUCOMI), the constants,
//   the exchanges and conditional moves, the control and status words,
//   FNINIT, FNCLEX, FREE, FINCSTP/FDECSTP, the remainder, rounding, scaling
//   and transcendental functions; WAIT. The environment and save forms are
//   refused. A stack fault gives the masked answer (the indefinite value,
//   Invalid and the stack fault bit). An exception the control word does not
//   mask is refused, as is any waiting instruction while one is pending.
// - SSE/SSE2: see sse_unit.cpp.
TRunResult executeFloatInstruction(const TInstruction& insn, uint8_t vectorPrefix, uint32_t address, TCpuState& cpu,
                                   TFloatState& fpu, TGuestMemory& memory);

// The instruction in code[0, length) read as the tracer reads it and run
// with its memory operand where the registers say; an integer instruction
// runs as runInstruction runs it.
TRunResult runFloatInstruction(const uint8_t* code, uint32_t length, TCpuState& cpu, TFloatState& fpu,
                               TGuestMemory& memory);

}  // namespace ryx::cpu

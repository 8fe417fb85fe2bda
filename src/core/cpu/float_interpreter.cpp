/*
 * Runs one x87 or SSE instruction by handing the unit that claims it copies of the integer and
 * float state, and keeps those copies only when the step is Ok. runFloatInstruction first decodes
 * raw bytes itself and sends everything it does not run here to the integer interpreter.
 */
#include "core/cpu/float_interpreter.h"

#include "core/cpu/float_units.h"
#include "core/cpu/guest_instruction.h"

namespace ryx::cpu {

bool floatInstruction(const TInstruction& insn, uint8_t vectorPrefix, TFloatAccess& access) {
  // Short-circuit: sseInstruction is asked only when the x87 unit does not claim the record.
  return insn.valid && (x87Instruction(insn, access) || sseInstruction(insn, vectorPrefix, access));
}

TRunResult executeFloatInstruction(const TInstruction& insn, uint8_t vectorPrefix, uint32_t address, TCpuState& cpu,
                                   TFloatState& fpu, TGuestMemory& memory) {
  TFloatAccess access;
  TCpuState changedCpu = cpu;
  TFloatState changedFpu = fpu;
  const TRunResult result = x87Instruction(insn, access)
                                ? executeX87(insn, address, changedCpu, changedFpu, memory)
                                : executeSse(insn, vectorPrefix, address, changedCpu, changedFpu, memory);
  if (result.status == TRunStatus::Ok) {
    cpu = changedCpu;
    fpu = changedFpu;
  }
  return result;
}

TRunResult runFloatInstruction(const uint8_t* code, uint32_t length, TCpuState& cpu, TFloatState& fpu,
                               TGuestMemory& memory) {
  TGuestInstruction guest;
  // Read at guest address 0, with 32-bit default operand and address sizes.
  readGuestInstruction(code, length, 0, false, false, guest);
  TFloatAccess access;
  if (!guest.decoded || !floatInstruction(guest.insn, guest.vectorPrefix, access))
    return runInstruction(code, length, cpu, memory, false);
  // An FS override, or a body reaching past the supplied bytes, is refused as Unsupported with
  // cpu, fpu and memory untouched.
  if (guest.fs || guest.length() > length) {
    TRunResult refused;
    refused.status = TRunStatus::Unsupported;
    return refused;
  }
  return executeFloatInstruction(guest.insn, guest.vectorPrefix, memoryOperandAddress(guest.insn, cpu), cpu, fpu,
                                 memory);
}

}  // namespace ryx::cpu

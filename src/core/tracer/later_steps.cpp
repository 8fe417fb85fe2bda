// The classes only the emulated Windows' traces run: the x87 and SSE forms
// and the decimal adjusts. Apart from the integer classes' code, so that
// their dispatch stays as it was.
#include "core/cpu/float_interpreter.h"
#include "core/tracer/instruction_step.h"

namespace ryx {

int TStepEngine::TInstructionStep::laterForm() {
  if (!r_.emulating()) return kTraceUnsupported;
  const TInstruction& insn = g_->insn;
  const uint8_t o = insn.opcode;
  if (!insn.twoByte && (o == 0x27 || o == 0x2F || o == 0x37 || o == 0x3F || o == 0xD4 || o == 0xD5)) {
    if (o >= 0xD4 && g_->bodyLength != 2) return kTraceUnsupported;  // the base read as a ModRM with more
    return fixedForm();
  }
  cpu::TFloatAccess access;
  if (!cpu::floatInstruction(insn, g_->vectorPrefix, access)) return kTraceUnsupported;
  if (!access.width) return runInterpreted(g_->bodyLength, 0, true);
  uint32_t host = 0;
  if (!operandHost(access.write, access.width, host)) return kTraceIllegalAddress;
  return runInterpreted(memoryFormLength(), host, true);
}

cpu::TRunResult TStepEngine::TInstructionStep::executeFloat(uint32_t address, cpu::TCpuState& cpu) {
  return cpu::executeFloatInstruction(g_->insn, g_->vectorPrefix, address, cpu, r_.floatState(), e_.memory_);
}

}  // namespace ryx

// Raw bytes to the interpreter: read as the tracer reads them, the memory
// operand placed where the registers say.
#include "core/cpu/guest_instruction.h"
#include "core/cpu/interpreter.h"

namespace ryx::cpu {

namespace {
constexpr uint32_t MaxInstruction = 15;
}

TRunResult runInstruction(const uint8_t* code, uint32_t length, TCpuState& cpu, TGuestMemory& memory,
                          bool operand16) {
  TRunResult refused;
  refused.status = TRunStatus::Unsupported;
  if (length == 0) return refused;
  TGuestInstruction guest;
  readGuestInstruction(code, length, 0, operand16, false, guest);
  if (!guest.decoded || guest.fs || guest.length() > length || guest.length() > MaxInstruction) return refused;
  return executeInstruction(guest.insn, memoryOperandAddress(guest.insn, cpu), cpu, memory);
}

}  // namespace ryx::cpu

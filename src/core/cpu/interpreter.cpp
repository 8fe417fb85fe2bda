#include "core/cpu/interpreter.h"

namespace ryx::cpu {

TRunResult runInstruction(const uint8_t* code, uint32_t length, TCpuState& cpu, TGuestMemory& memory,
                          bool operand16) {
  TRunResult result;
  result.status = TRunStatus::Unsupported;
  return result;
}

}  // namespace ryx::cpu

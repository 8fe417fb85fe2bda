// The single-step engine: carries out one guest instruction of a register
// context per call. It reads the instruction with the one decoder, classifies
// it from the record and runs it through our interpreter over a sandboxed
// address space, or emulates it (control transfers, stack frames, kernel32
// calls, the time-stamp counter), or refuses it with a result code. It owns
// the sandbox and the time-stamp counter; the context owns the engine.
#pragma once
#include <cstdint>

#include "core/cpu/guest_memory.h"

namespace ryx {

class ITraceTarget;
class IQuestions;
class TFixedRegs;

// Where the sandboxed address space puts the FS cells, the stack window and
// the file's bytes.
constexpr uint32_t kSandboxFs = 0x1000;
constexpr uint32_t kSandboxStack = 0x10000;
constexpr uint32_t kSandboxFile = 0x100000;

class TStepEngine {
 public:
  // One instruction at the context's EIP; fileBytes is the locked file block.
  // ignoreBreakPoints: no breakpoint test and no modified-code question.
  int step(TFixedRegs& regs, ITraceTarget& target, uint8_t* fileBytes, bool ignoreBreakPoints,
           IQuestions& questions);

 private:
  class TInstructionStep;

  // Maps the FS cells, the stack window and the file; the FS cells take the
  // context's values.
  void mapSandbox(TFixedRegs& regs, uint8_t* fileBytes, uint32_t fileSize);

  cpu::TGuestMemory memory_;
  const uint8_t* mappedFile_ = nullptr;
  const uint8_t* mappedStack_ = nullptr;
  uint32_t mappedSize_ = 0;
  // fs:[0] (sehHead), fs:[4] (top of stack), fs:[8] (stack base).
  uint8_t fsCells_[12] = {};
  uint32_t timeStampLow_ = 0;
  uint32_t timeStampHigh_ = 0;
};

}  // namespace ryx

// The single-step engine: carries out one guest instruction of a register
// context per call. It reads the instruction with the one decoder, classifies
// it from the record and runs it through our interpreter over a sandboxed
// address space, or emulates it (control transfers, stack frames, kernel32
// calls or the emulated Windows' calls, the time-stamp counter), or refuses
// it with a result code. It owns
// the sandbox, the time-stamp counter and the instructions it has read; the
// context owns the engine.
#pragma once
#include <cstdint>
#include <memory>

#include "core/cpu/guest_instruction.h"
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
  // The next step maps the sandbox anew: a trace start laid out the
  // context's memory again.
  void forgetSandbox() { mappedFile_ = nullptr; }

 private:
  class TInstructionStep;

  // Maps the FS cells, the stack window and the file, and in the emulated
  // Windows the larger stack and the emulated memory behind the file; the
  // FS cells take the context's values. False when the emulated memory does
  // not fit beside the file.
  bool mapSandbox(TFixedRegs& regs, uint8_t* fileBytes, uint32_t fileSize);
  // The instruction at a file offset and its guest address, read again only
  // when its bytes changed (a guest write, an edit, an undo, a project load)
  // or the read depends on something else than before.
  const cpu::TGuestInstruction& readInstruction(const uint8_t* fileBytes, uint32_t offset, uint32_t fileSize,
                                                uint32_t address, bool sixteen);

  // An instruction as last read, with the bytes it was read from.
  struct TReadInstruction {
    uint32_t address;
    uint32_t offset;
    uint32_t fileSize;  // 0: the entry holds nothing
    bool sixteen;
    uint8_t byteCount;  // the bytes kept: what the read depended on
    uint8_t bytes[16];
    cpu::TGuestInstruction guest;
  };
  // Direct-mapped by guest address: a loop's instructions keep their entries.
  static constexpr uint32_t kReadEntries = 4096;
  // Made at the first step.
  std::unique_ptr<TReadInstruction[]> read_;

  cpu::TGuestMemory memory_;
  const uint8_t* mappedFile_ = nullptr;
  const uint8_t* mappedStack_ = nullptr;
  uint32_t mappedSize_ = 0;
  uint32_t stackSandbox_ = kSandboxStack;
  // fs:[0] (sehHead), fs:[4] (top of stack), fs:[8] (stack base).
  uint8_t fsCells_[12] = {};
  // The cells a step sees at fs:[0], fs:[4] and fs:[8]: fsCells_, or in the
  // emulated Windows the thread block's, found when the sandbox is mapped.
  uint8_t* sehCell_ = fsCells_;
  uint32_t timeStampLow_ = 0;
  uint32_t timeStampHigh_ = 0;
};

}  // namespace ryx

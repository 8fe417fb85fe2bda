// One guest instruction: the working state of a single step of TFixedRegs.
// It classifies the instruction by its own opcode tests, rewrites memory
// operands into the sandboxed address space and runs the slot through the
// interpreter, or emulates control transfers, stack frames, kernel32 calls
// and the time-stamp counter, or refuses with a result code.
#pragma once
#include <cstdint>

#include "core/cpu/interpreter.h"
#include "core/tracer/fixed_regs.h"

namespace ryx {

class TStepEngine {
 public:
  TStepEngine(TFixedRegs& regs, ITraceTarget& target, uint8_t* file, bool ignoreBreakPoints, IQuestions& questions)
      : r_(regs), t_(target), file_(file), ignoreBreakPoints_(ignoreBreakPoints), questions_(questions) {}
  int run();

 private:
  void scanPrefixes();
  int dispatch();

  // Addresses.
  uint32_t effectiveAddress(uint32_t& pos, bool& ok, uint32_t espBias = 0) const;
  bool translate(uint32_t guest, bool fsPrefix, bool isWrite, uint32_t width, uint32_t& host);
  void recordFault(uint32_t guest, bool isWrite);
  bool mapsIntoFile(uint32_t guest) const;
  uint32_t fileOffsetOf(uint32_t guest) const { return t_.rvaToOffset(guest - imageBase_); }
  // Operand part (ModRM onwards) after the rewrite, or -1 on an illegal address.
  int relocate(uint32_t& pos, uint32_t immSize, bool isWrite, uint32_t width, uint32_t espBias = 0);
  bool inStackWindow(uint32_t low, uint32_t bytes) const;

  // Classes.
  int modRmForm(uint32_t opcodeBytes, uint32_t immSize, bool isWrite, uint32_t width);
  int fixedForm(uint32_t rewrittenLength);
  int stackPush();
  int stackPop();
  int stringInstruction();
  int absoluteMove();
  int loadEffectiveAddress();
  int relativeBranch();
  int registerTransfer(bool isCall);
  int call(uint32_t target, uint32_t length);
  int importedCall();
  // The emulated Windows: a call or jump through memory, and a transfer to
  // an import's value.
  int memoryTransfer(bool isCall);
  int reachImport(uint32_t value, uint32_t length, bool isCall);
  // The entry point returned to the address its trace started with.
  int entryReturned();
  // A return into an import: the emulated Windows' own chains of guest
  // calls end in one (exit's ExitProcess after the atexit functions).
  int returnToImport(uint32_t value, uint32_t length);
  int returnInstruction();
  int pushAll();
  int popAll();
  int enter();
  int leave();
  int timeStamp();

  // Checks before running, the run, and the end of a carried-out step.
  int checkNative(uint32_t rewrittenLength, uint32_t originalLength);
  int runSlot(uint32_t rewrittenLength, uint32_t originalLength);
  int finish(uint32_t length);
  int jumpTo(uint32_t target, uint32_t length, bool record);

  uint8_t opcode() const { return r_.slot_[op_]; }
  uint8_t modRm() const { return r_.slot_[op_ + 1]; }
  uint32_t regField() const { return modRm() >> 3 & 7; }
  uint32_t widthOf(uint8_t opcode) const { return opcode & 1 ? opsize_ : 1; }
  uint32_t readSlot(uint32_t pos, uint32_t size) const;

  TFixedRegs& r_;
  ITraceTarget& t_;
  uint8_t* file_;
  bool ignoreBreakPoints_;
  IQuestions& questions_;
  uint32_t fileSize_ = 0;
  uint32_t imageBase_ = 0;
  uint32_t offset_ = 0;
  bool sixteen_ = false;
  uint32_t opsize_ = 4;
  uint32_t addrsize_ = 4;
  bool fs_ = false;
  uint32_t rep_ = 0;  // 0, 0xF2 or 0xF3
  uint32_t prefixCount_ = 0;
  uint32_t op_ = 0;       // slot index of the opcode (after the kept 66 bytes)
  uint32_t slotEnd_ = 0;  // bytes copied into the slot
  bool writesFile_ = false;
  // Host adjustments of ESP, ESI and EDI for the run.
  uint32_t espDelta_ = 0, esiDelta_ = 0, ediDelta_ = 0;
  bool espLoaded_ = false;  // POP ESP: the run leaves a guest value in ESP
  bool pushesEsp_ = false;  // PUSH ESP: the pushed value is the guest's ESP
  uint8_t* trapFlagByte_ = nullptr;  // POPFD: the popped flags' byte holding TF
};

}  // namespace ryx

// The working state of one step of TStepEngine: the instruction as read, its
// prefix facts, and the host adjustments of ESP, ESI and EDI for the run.
// Classification, addresses and the interpreted run live in
// instruction_step.cpp; the emulated instructions in emulated_steps.cpp; the
// ways into the emulated Windows in import_transfer.cpp; the float, vector
// and decimal classes in later_steps.cpp.
#pragma once
#include <cstdint>

#include "core/cpu/guest_instruction.h"
#include "core/cpu/interpreter.h"
#include "core/tracer/fixed_regs.h"
#include "core/tracer/step_engine.h"

namespace ryx {

class TStepEngine::TInstructionStep {
 public:
  TInstructionStep(TStepEngine& engine, TFixedRegs& regs, ITraceTarget& target, uint8_t* file,
                   bool ignoreBreakPoints, IQuestions& questions)
      : e_(engine), r_(regs), t_(target), file_(file), ignoreBreakPoints_(ignoreBreakPoints),
        questions_(questions) {}
  int run();

 private:
  int dispatch();

  // Addresses.
  uint32_t guestAddress() const;
  bool translate(uint32_t guest, bool fsPrefix, bool isWrite, uint32_t width, uint32_t& host);
  bool mapsIntoFile(uint32_t guest) const;
  uint32_t fileOffsetOf(uint32_t guest) const;
  // The dword at a guest address, read through the sandbox; false, with the
  // fault recorded, when the address is illegal.
  bool readGuest(uint32_t guest, bool fsPrefix, uint32_t& value);
  // The sandbox address of the r/m memory operand; false, with the fault
  // recorded when the address is illegal, for an illegal or cut operand.
  bool operandHost(bool isWrite, uint32_t width, uint32_t& host);
  // The counted length of an r/m memory form (see checkBeforeRun).
  uint32_t memoryFormLength() const;
  // Whether the bytes the step may read end before the instruction does.
  bool truncated() const { return g_->bodyLength > readableBody_; }
  bool registerOperandForm() const { return g_->insn.modrm >= 0xC0; }

  // Classes run by the interpreter.
  int modRmForm(bool isWrite, uint32_t width);
  int fixedForm() { return runInterpreted(g_->bodyLength, 0); }
  bool convertStack(uint32_t top, bool isWrite, uint32_t& host);
  int stackPush();
  int stackPop();
  int stringInstruction();
  int absoluteMove();
  int loadEffectiveAddress();
  // What the emulated Windows' traces run besides: the x87 and SSE forms and
  // the decimal adjusts.
  int laterForm();
  cpu::TRunResult executeFloat(uint32_t address, cpu::TCpuState& cpu);

  // Emulated classes.
  int relativeBranch();
  int registerTransfer(bool isCall);
  int call(uint32_t target, uint32_t length);
  int importedCall();
  // The emulated Windows (import_transfer.cpp): a call or jump through
  // memory, and a transfer to an import's value.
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
  // countedLength: what the size rules count of the instruction after its
  // prefixes, a memory operand as a 32-bit absolute address (five bytes).
  int checkBeforeRun(uint32_t countedLength);
  int runInterpreted(uint32_t countedLength, uint32_t address, bool floatForm = false);
  int finish(uint32_t length);
  int jumpTo(uint32_t target, uint32_t length, bool record);

  uint32_t widthOf(uint8_t opcode) const { return opcode & 1 ? opsize_ : 1; }

  TStepEngine& e_;
  TFixedRegs& r_;
  ITraceTarget& t_;
  uint8_t* file_;
  bool ignoreBreakPoints_;
  IQuestions& questions_;
  uint32_t fileSize_ = 0;
  uint32_t imageBase_ = 0;
  uint32_t offset_ = 0;
  // The instruction as read: the engine's cache entry, valid for the step.
  const cpu::TGuestInstruction* g_ = nullptr;
  uint32_t opsize_ = 4;
  uint32_t readableBody_ = 0;  // body bytes within the first 16 bytes of the instruction
  bool writesFile_ = false;
  // Host adjustments of ESP, ESI and EDI for the run.
  uint32_t espDelta_ = 0, esiDelta_ = 0, ediDelta_ = 0;
  bool espLoaded_ = false;  // POP ESP: the run leaves a guest value in ESP
  bool pushesEsp_ = false;  // PUSH ESP: the pushed value is the guest's ESP
  uint8_t* trapFlagByte_ = nullptr;  // POPFD: the popped flags' byte holding TF
};

}  // namespace ryx

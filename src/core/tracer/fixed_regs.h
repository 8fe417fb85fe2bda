// The tracer's register context: the guest's registers, flags and EIP, the
// fixed-register masks the listing shows values for, the 16 KB stack window,
// the little thread state the emulation needs, and the breakpoints.
//
// Its first 52 bytes are packed: the known-register block the decoder reads
// (three masks and EAX...EDI), then the segment mask, the six segment words
// and EFLAGS. No guest byte ever runs on the host: the context's step engine
// (step_engine.h) runs each instruction through our own interpreter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cpu/float_state.h"
#include "core/disasm/known_registers.h"
#include "core/tracer/step_engine.h"
#include "core/tracer/trace_memory.h"
#include "core/tracer/trace_target.h"
#include "core/ui/message.h"

namespace ryx {

// The packed head of the context: the known-register block, the segment
// mask (bit 0 CS, 1 DS, 2 ES, 3 SS, 4 FS, 5 GS), the segment words ES, CS, SS,
// DS, FS, GS and EFLAGS; the registers from byte 3 form the RegisterBlock.
struct TRegisterHead {
  TKnownRegs known;
  uint8_t fixedSeg = 0;
  uint8_t segments[12] = {};
  uint8_t eflags[4] = {2, 0, 0, 0};
};
static_assert(sizeof(TRegisterHead) == 52 && offsetof(TRegisterHead, fixedSeg) == 35 &&
                  offsetof(TRegisterHead, eflags) == 48,
              "the register block's layout is a contract");

struct TBreakPoint {
  uint32_t fileOffset = 0;
  uint32_t reserved = 0;
};

enum TraceResult : int {
  kTraceOk = 0,
  kTraceEipOutside = 1,
  kTraceUnsupported = 2,
  kTraceIllegalAddress = 3,
  kTraceIllegalStack = 4,
  kTraceException = 5,
  kTraceIllegalInstruction = 6,
  kTraceOverlapsEnd = 7,
  kTraceTooLong = 8,
  kTraceTimeStamp = 9,
  kTraceModifiedCode = 10,
  kTraceBreakPoint = 11,
  kTraceDivideError = 12,
  kTraceProgramEnded = 13,
  kTraceWaitsForUser = 14,
};

// The status-bar message of a result code (UTF-8); "" for 0 and unknown codes.
const char* traceResultMessage(int result);

class TEmulatedProcess;

class TFixedRegs {
 public:
  static constexpr uint32_t kStackSize = 16384;
  static constexpr uint32_t kTlsSentinel = 0x778830E7;
  static constexpr uint32_t kEntryReturn = 0x77E9893D;
  static constexpr uint32_t kTrapFlag = 0x100;
  // The return address the emulated exception dispatcher gives a handler.
  static constexpr uint32_t kExceptionReturn = 0x77896BA7;
  static constexpr uint32_t kAccessViolation = 0xC0000005;
  static constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
  static constexpr uint32_t kIntegerOverflow = 0xC0000095;
  enum Segment { ES, CS, SS, DS, FS, GS };

  TFixedRegs();
  ~TFixedRegs();
  TFixedRegs(const TFixedRegs&) = delete;
  TFixedRegs& operator=(const TFixedRegs&) = delete;

  // The decoder's view: the masks and EAX...EDI.
  const TKnownRegs& known() const { return head_.known; }
  TKnownRegs& known() { return head_.known; }
  const TRegisterHead& head() const { return head_; }

  uint32_t reg(uint32_t r) const { return get32(head_.known.values + 4 * r); }
  void setReg(uint32_t r, uint32_t v) { put32(head_.known.values + 4 * r, v); }
  uint32_t eflags() const { return get32(head_.eflags); }
  void setEflags(uint32_t v) { put32(head_.eflags, v); }
  // Loads a value from outside (dialog, project file): only the status flags
  // and DF change; bit 1 stays set, the rest keeps the value start-up gave it.
  void loadEflags(uint32_t v);
  uint16_t segment(Segment s) const { return uint16_t(head_.segments[2 * s] | head_.segments[2 * s + 1] << 8); }
  void setSegment(Segment s, uint16_t v) {
    head_.segments[2 * s] = uint8_t(v);
    head_.segments[2 * s + 1] = uint8_t(v >> 8);
  }
  uint8_t fixedSeg() const { return head_.fixedSeg; }
  void setFixedSeg(uint8_t mask) { head_.fixedSeg = mask; }
  // For 'c', 'd', 'e', 'f', 'g', 's': the segment's value when it is fixed, else 0.
  uint32_t getFixedSegment(char letter) const;

  uint32_t eip = 0;
  uint32_t trapPending = 0;
  uint32_t stackBase = 0;
  uint32_t sehHead = 0xFFFFFFFF;
  uint32_t smcIgnore = 0;
  uint32_t tlsIndex = 0;
  uint32_t faultAddress = 0;
  uint32_t faultWrite = 0;
  // The guest address of the last refused access as the guest used it, and
  // the exception a dispatch of the last refused step raises.
  uint32_t faultGuest = 0;
  uint32_t exceptionCode = kAccessViolation;
  ITraceRecorder* traceVis = nullptr;
  // The trace runs in the emulated Windows: the whole image, a heap, the
  // thread's blocks and a larger stack are guest memory, and imported calls
  // reach the emulated functions. Off: the file's bytes and three kernel32
  // calls only. Takes effect at the next start of the trace.
  bool emulateApi = false;

  // Stack window: the 16 KB a plain trace starts in, at stackBase. The
  // emulated Windows adds a reserve below it; stack offsets count from
  // stackBase either way.
  uint8_t* stackBuffer() { return stack_.get() + stackReserve_; }
  const uint8_t* stackBuffer() const { return stack_.get() + stackReserve_; }
  uint32_t stackLow() const { return stackBase - stackReserve_; }
  // The whole stack, the reserve included, from stackLow.
  uint8_t* stackMemory() { return stack_.get(); }
  const uint8_t* stackMemory() const { return stack_.get(); }
  // The trace was started in the emulated Windows.
  bool emulating() const { return stackReserve_ != 0; }
  uint32_t stackTotal() const { return stackReserve_ + kStackSize; }
  // Whether a guest address counts as inside the stack (a dword starting
  // there ends inside).
  bool inStackLimit(uint32_t address) const { return address - stackLow() < stackTotal() - 3; }
  // Whether [address, address + bytes) lies in the stack.
  bool inStack(uint32_t address, uint32_t bytes) const {
    return bytes <= stackTotal() && address - stackLow() <= stackTotal() - bytes;
  }
  // The emulated Windows' memory beyond the file and the stack, and the
  // process it runs (null unless the trace was started in it).
  TTraceMemory& traceMemory() { return traceMemory_; }
  const TTraceMemory& traceMemory() const { return traceMemory_; }
  TEmulatedProcess* process() { return process_.get(); }
  // The x87 and SSE registers, which only the emulated Windows' traces run;
  // neither the register block nor the project record holds them.
  cpu::TFloatState& floatState() { return floatState_; }
  const TEmulatedProcess* process() const { return process_.get(); }
  // The status text of a step's result: the result's message, or what the
  // emulated call of the step tells (the exit code, the call that waits,
  // the function not emulated).
  std::string statusText(int result) const;
  // A new step forgets what the last emulated call told.
  void clearCallStatus();
  uint32_t readStack(uint32_t offset) const;
  void writeStack(uint32_t offset, uint32_t value);
  void push(uint32_t value);
  uint32_t pop();

  // Breakpoints by file offset, in ascending order.
  void toggleBreakPoint(uint32_t fileOffset);
  bool isBreakPoint(uint32_t fileOffset) const;
  void clearBreakPoints() { breakPoints_.clear(); }
  const std::vector<TBreakPoint>& breakPoints() const { return breakPoints_; }

  // Trace start-up.
  void initEntryPoint(const ITraceTarget& target);
  void initTlsCallback(uint32_t index, const ITraceTarget& target);
  void initTrace(const ITraceTarget& target, bool startAtTlsCallback);

  // One guest instruction at EIP; fileBytes is the locked file block.
  // ignoreBreakPoints: no breakpoint test and no modified-code question.
  // The questions of modified code and of a returning TLS callback go to
  // `questions`.
  int executeCommand(ITraceTarget& target, uint8_t* fileBytes, bool ignoreBreakPoints, IQuestions& questions);
  // Exception emulation over the guest's own handler chain at sehHead.
  // Whether the first registration record names a handler in the stack
  // window or the file.
  bool hasExceptionHandler(const ITraceTarget& target, const uint8_t* fileBytes) const;
  // Builds the system dispatcher's frame (exception record, context record,
  // call frames) on the guest stack and moves EIP to the handler; false,
  // with nothing changed, without a handler.
  bool dispatchException(const ITraceTarget& target, const uint8_t* fileBytes);
  // A handler returned to kExceptionReturn, which is already popped: resumes
  // from the context record, or calls the next handler of the chain when
  // the handler asked to go on searching. A result code; a damaged frame is
  // also told through `questions` and leaves the context as it was.
  int returnFromExceptionHandler(const ITraceTarget& target, const uint8_t* fileBytes, IQuestions& questions);
  // After a refused step: when the guest has a handler and the user agrees,
  // the exception is dispatched. continuous: the longer question of the
  // continuous trace.
  bool offerException(int result, bool continuous, const ITraceTarget& target, const uint8_t* fileBytes,
                      IQuestions& questions);

  // The condition of a Jcc/SETcc code (0...15) on the guest flags.
  bool conditionTrue(uint32_t code) const;
  // Records an illegal access for the exception record: the address less the
  // image base when it lies above it, and whether it was a write.
  void recordFault(uint32_t guest, bool isWrite, uint32_t imageBase);
  // The trace-state record of a project file.
  void save(std::vector<uint8_t>& out) const;
  // The bytes the record of that version took; nothing on a short read (the
  // context may then be partly replaced).
  std::optional<size_t> load(const uint8_t* data, size_t size, uint32_t version);

 private:
  static uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  static void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
  }
  void initCommon(const ITraceTarget& target);
  // The handler of the registration record at `record`; false without one.
  bool handlerOf(uint32_t record, const ITraceTarget& target, const uint8_t* fileBytes, uint32_t& handler) const;
  // The dword at a guest address in the stack window or the file.
  bool readGuest(uint32_t address, const ITraceTarget& target, const uint8_t* fileBytes, uint32_t& value) const;
  TRegisterHead head_;

  std::unique_ptr<uint8_t[]> stack_;
  uint32_t stackReserve_ = 0;
  TTraceMemory traceMemory_;
  std::unique_ptr<TEmulatedProcess> process_;
  std::vector<TBreakPoint> breakPoints_;
  TStepEngine engine_;
  cpu::TFloatState floatState_;  // last: the step engine's members above stay together
};

}  // namespace ryx

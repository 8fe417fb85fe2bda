// Exception emulation over a flat image: which chains have a handler, the
// dispatcher's frame a refused step builds on the guest stack, the codes of
// the exceptions, and the handler's return through the sentinel.
#include <gtest/gtest.h>

#include <functional>

#include "../prompt_recorder.h"
#include "flat_target.h"

namespace ryx {
namespace {

using test::TFlatTarget;

// kBase and kCodeAddress are where the flat image and its code start; initEntryPoint leaves EIP at
// kCodeAddress, which every test below relies on when it checks where a refused or restored step
// left EIP.
constexpr uint32_t kBase = TFlatTarget::kBase;
constexpr uint32_t kCodeAddress = kBase + TFlatTarget::kCode;
constexpr uint32_t kStackBase = TFlatTarget::kStackBase;
// The stack window is 16384 bytes, so kTop is one past its last byte; the frame tests check
// context records against this top.
constexpr uint32_t kTop = kStackBase + 16384;
// SetUp puts a single ret at each handler address, so a handler that is entered returns at once
// through whatever return address the dispatcher pushed.
constexpr uint32_t kHandler = kBase + 0x1100;
constexpr uint32_t kOuterHandler = kBase + 0x1110;
// Lies outside both the image and the stack window, so a guest access through it is refused with
// kTraceIllegalAddress.
constexpr uint32_t kUnmapped = 0x00500000;
// Marks the end of a chain: a record whose next field holds it has no outer record.
constexpr uint32_t kNoRecord = 0xFFFFFFFF;
// Context record fields.
constexpr uint32_t kFlags = 0x00, kEdi = 0x9C, kEbx = 0xA4, kEdx = 0xA8, kEax = 0xB0, kEbp = 0xB4, kEip = 0xB8,
                   kEflags = 0xC0, kEsp = 0xC4;

// The fixture shares one image, one register set and one prompt recorder; the recorder takes the
// answers each question gets and keeps every message shown.
class ExceptionDispatch : public ::testing::Test {
 public:
  void SetUp() override {
    // Placed after initEntryPoint so the handler bytes are in place for every test before any code
    // is written.
    regs.initEntryPoint(target);
    target.bytes[kHandler - kBase] = 0xC3;       // ret
    target.bytes[kOuterHandler - kBase] = 0xC3;  // ret
  }
  // A registration record {next, handler} pushed as the guest does, made
  // the chain's head.
  uint32_t registerHandler(uint32_t handler, uint32_t next = kNoRecord) {
    // Pushing handler first and next second leaves the record at ESP as {next, handler}, the same
    // layout as the record placed in the file's data area below.
    regs.push(handler);
    regs.push(next);
    regs.sehHead = regs.reg(4);
    return regs.sehHead;
  }
  void code(std::vector<uint8_t> bytes) { target.setCode(regs, std::move(bytes)); }
  int step() { return target.step(regs); }
  // Each call gets fresh questions; the result is true only when the handler was actually entered,
  // and continuous only changes the question's text.
  bool offer(int result, bool continuous = false) {
    TPromptQuestions questions;
    return regs.offerException(result, continuous, target, target.bytes.data(), questions);
  }
  bool hasHandler() const { return regs.hasExceptionHandler(target, target.bytes.data()); }
  // Guest addresses map to window offsets by subtracting kStackBase.
  uint32_t stack(uint32_t address) const { return regs.readStack(address - kStackBase); }
  void setStack(uint32_t address, uint32_t v) { regs.writeStack(address - kStackBase, v); }
  // A write to an unmapped address at the code's start, offered with Yes.
  void faultAndDispatch() {
    // EDI is aimed at kUnmapped and EBX given a known value, so the context record can later be
    // checked for both.
    regs.setReg(7, kUnmapped);
    regs.setReg(3, 0x11111111);
    code({0x89, 0x1F});  // mov [edi],ebx
    ASSERT_EQ(step(), kTraceIllegalAddress);
    prompts.answers = {MsgAnswer::Yes};
    ASSERT_TRUE(offer(kTraceIllegalAddress));
    ASSERT_EQ(regs.eip, kHandler);
    // The handler's frame holds the return, the exception record, the registration record and the
    // context record at ESP, ESP+4, ESP+8 and ESP+12; the context's address is kept so tests can
    // edit what the return restores.
    contextAt = stack(regs.reg(4) + 12);
  }

  TFlatTarget target;
  TFixedRegs regs;
  test::PromptRecorder prompts;
  // Stays zero until faultAndDispatch runs.
  uint32_t contextAt = 0;
};

TEST_F(ExceptionDispatch, HandlerLookup) {
  struct Case {
    const char* name;
    std::function<void(ExceptionDispatch&)> setup;
    bool found;
  };
  const Case cases[] = {
      {"no chain", [](ExceptionDispatch&) {}, false},
      {"record on the stack, handler in the image", [](ExceptionDispatch& t) { t.registerHandler(kHandler); }, true},
      {"handler on the stack", [](ExceptionDispatch& t) { t.registerHandler(kStackBase + 0x100); }, true},
      {"handler neither in the image nor on the stack",
       [](ExceptionDispatch& t) { t.registerHandler(0x12345678); }, false},
      {"record in the file's data",
       [](ExceptionDispatch& t) {
         t.target.setDword(TFlatTarget::kData, kNoRecord);
         t.target.setDword(TFlatTarget::kData + 4, kHandler);
         // The chain's head points straight into the image's data, with no record on the stack at
         // all.
         t.regs.sehHead = kBase + TFlatTarget::kData;
       },
       true},
      {"record's handler field past the file's end",
       [](ExceptionDispatch& t) { t.regs.sehHead = kBase + TFlatTarget::kSize - 6; }, false},
      {"record neither in the file nor on the stack", [](ExceptionDispatch& t) { t.regs.sehHead = 0x10; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // initEntryPoint resets the registers and leaves no chain, so each case starts from the same
    // state before its setup.
    regs.initEntryPoint(target);
    prompts.messages.clear();
    c.setup(*this);
    EXPECT_EQ(hasHandler(), c.found);
    // The question comes only with a handler; No leaves everything as it was.
    const uint32_t esp = regs.reg(4);
    // Answering No must leave EIP and ESP untouched, and no question may be asked when no handler
    // was found.
    prompts.answers = {MsgAnswer::No};
    EXPECT_FALSE(offer(kTraceIllegalAddress));
    EXPECT_EQ(prompts.messages.size(), c.found ? 1u : 0u);
    EXPECT_EQ(regs.eip, kCodeAddress);
    EXPECT_EQ(regs.reg(4), esp);
  }
}

TEST_F(ExceptionDispatch, OnlyRefusalsOfferTheHandler) {
  registerHandler(kHandler);
  // Finished, self-modifying and breakpoint results never prompt; every other refusal asks once,
  // captioned with that result's own message.
  const struct {
    int result;
    bool asks;
  } cases[] = {{kTraceOk, false},          {kTraceModifiedCode, false},    {kTraceBreakPoint, false},
               {kTraceEipOutside, true},   {kTraceUnsupported, true},      {kTraceIllegalAddress, true},
               {kTraceIllegalStack, true}, {kTraceException, true},        {kTraceIllegalInstruction, true},
               {kTraceOverlapsEnd, true},  {kTraceTooLong, true},          {kTraceDivideError, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    prompts.messages.clear();
    prompts.answers = {MsgAnswer::No};
    offer(c.result);
    ASSERT_EQ(prompts.messages.size(), c.asks ? 1u : 0u);
    if (!c.asks) continue;
    EXPECT_EQ(prompts.messages[0].text, "执行和追踪异常处理程序?");
    EXPECT_EQ(prompts.messages[0].caption, traceResultMessage(c.result));
    EXPECT_EQ(prompts.messages[0].buttons, MsgButtons::YesNo);
  }
  prompts.messages.clear();
  // The continuous flag keeps the same question and adds a second line to it.
  offer(kTraceIllegalAddress, true);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "执行和追踪异常处理程序?\n(跟踪将停止在处理程序的开始)");
}

TEST_F(ExceptionDispatch, DispatchBuildsTheSystemFrame) {
  const uint32_t record = registerHandler(kHandler);
  // Distinct values in EAX, ECX, EBP and ESI let each context field be matched to the register it
  // came from.
  regs.setReg(0, 0xA0A0A0A0);
  regs.setReg(1, 0xC1C1C1C1);
  regs.setReg(5, 0xB5B5B5B5);
  regs.setReg(6, 0x56565656);
  const uint32_t entryEsp = regs.reg(4);
  const uint32_t eflags = regs.eflags();
  faultAndDispatch();

  const uint32_t esp = regs.reg(4);
  EXPECT_EQ(stack(esp), TFixedRegs::kExceptionReturn);
  const uint32_t recordAt = stack(esp + 4);
  EXPECT_EQ(stack(esp + 8), record);
  // The exception record's seven dwords take 28 bytes, and the context record starts right after
  // them; its byte 204 is the ESP the guest had at the fault.
  EXPECT_EQ(contextAt, recordAt + 28);
  EXPECT_EQ(contextAt + 204, entryEsp);
  // A fifth word of the frame points at the dispatcher's own data, whose first dword is compared
  // with a fixed value.
  const uint32_t dispatcher = stack(esp + 16);
  EXPECT_EQ(stack(dispatcher), 0x77881F00u);

  // The exception record: access violation, write, the address as used.
  const uint32_t expectedRecord[] = {TFixedRegs::kAccessViolation, 0, 0, kCodeAddress, 2, 1, kUnmapped};
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(stack(recordAt + 4 * i), expectedRecord[i]) << i;
  // The context record: the template and the guest's registers at the fault.
  const struct {
    uint32_t at, value;
  } fields[] = {{kFlags, 0x1003F}, {0x1C, 0xFFFF1372}, {0x88, 0x0A}, {0x90, 0x38}, {0xBC, 0x1B}, {0xC8, 0x23},
                {kEdi, kUnmapped}, {0xA0, 0x56565656}, {kEbx, 0x11111111}, {0xAC, 0xC1C1C1C1},
                {kEax, 0xA0A0A0A0}, {kEbp, 0xB5B5B5B5}, {kEip, kCodeAddress}, {kEflags, eflags},
                {kEsp, entryEsp}, {0x04, 0}, {0x8C, 0}};
  for (const auto& f : fields) EXPECT_EQ(stack(contextAt + f.at), f.value) << std::hex << f.at;

  // The registers the dispatcher leaves at the handler's first instruction.
  EXPECT_EQ(regs.reg(0), dispatcher);
  EXPECT_EQ(regs.reg(1), kHandler);
  EXPECT_EQ(regs.reg(2), 0x77896DAEu);
  EXPECT_EQ(regs.reg(3), entryEsp);
  EXPECT_EQ(regs.reg(6), recordAt);
  EXPECT_EQ(regs.reg(5), esp + 0x20);
  EXPECT_EQ(regs.faultAddress, 0u);
  EXPECT_EQ(regs.faultWrite, 0u);
}

TEST_F(ExceptionDispatch, ExceptionCodes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    std::function<void(TFixedRegs&)> setup;
    int result;
    uint32_t exceptionCode;
    uint32_t parameters, isWrite, address;
  };
  const auto none = [](TFixedRegs&) {};
  // DIV with EDX=1 gives a dividend of at least 2^32, so divided by 1 the quotient cannot fit 32
  // bits; IDIV of EDX:EAX = -2^63 by -1 gives +2^63, which overflows too.
  const Case cases[] = {
      {"write to an unmapped address", {0x89, 0x1F}, [](TFixedRegs& r) { r.setReg(7, kUnmapped); },
       kTraceIllegalAddress, TFixedRegs::kAccessViolation, 2, 1, kUnmapped},
      {"read from an unmapped address", {0x8B, 0x07}, [](TFixedRegs& r) { r.setReg(7, kUnmapped + 4); },
       kTraceIllegalAddress, TFixedRegs::kAccessViolation, 2, 0, kUnmapped + 4},
      {"DIV by zero", {0xF7, 0xF1}, [](TFixedRegs& r) { r.setReg(1, 0); }, kTraceDivideError,
       TFixedRegs::kIntegerDivideByZero, 0, 0, 0},
      {"DIV with an overflowing quotient", {0xF7, 0xF1},
       [](TFixedRegs& r) { r.setReg(2, 1); r.setReg(1, 1); }, kTraceDivideError, TFixedRegs::kIntegerOverflow, 0, 0,
       0},
      {"IDIV of the smallest dividend by -1", {0xF7, 0xF9},
       [](TFixedRegs& r) { r.setReg(0, 0); r.setReg(2, 0x80000000); r.setReg(1, 0xFFFFFFFF); }, kTraceDivideError,
       TFixedRegs::kIntegerOverflow, 0, 0, 0},
      {"unsupported instruction", {0x0F, 0x0B}, none, kTraceUnsupported, TFixedRegs::kAccessViolation, 2, 0, 0},
      {"pending trap", {0x90}, [](TFixedRegs& r) { r.trapPending = 1; }, kTraceException,
       TFixedRegs::kAccessViolation, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    regs.initEntryPoint(target);
    registerHandler(kHandler);
    code(c.code);
    c.setup(regs);
    ASSERT_EQ(step(), c.result);
    prompts.answers = {MsgAnswer::Yes};
    ASSERT_TRUE(offer(c.result));
    // The exception record's address is the handler's second stack argument.
    const uint32_t recordAt = stack(regs.reg(4) + 4);
    EXPECT_EQ(stack(recordAt), c.exceptionCode);
    EXPECT_EQ(stack(recordAt + 12), kCodeAddress);
    EXPECT_EQ(stack(recordAt + 16), c.parameters);
    EXPECT_EQ(stack(recordAt + 20), c.isWrite);
    EXPECT_EQ(stack(recordAt + 24), c.address);
    // Dispatching consumes a pending trap, so it does not fire again in the handler.
    EXPECT_EQ(regs.trapPending, 0u);
  }
}

TEST_F(ExceptionDispatch, HandlerReturnResumesFromTheContextItLeft) {
  registerHandler(kHandler);
  regs.setReg(5, 0xB5B5B5B5);
  const uint32_t entryEsp = regs.reg(4);
  faultAndDispatch();
  // Skipping the two bytes of mov [edi],ebx makes the guest resume after the faulting instruction.
  setStack(contextAt + kEip, kCodeAddress + 2);
  setStack(contextAt + kEax, 0x1234);
  setStack(contextAt + kEflags, 0xFFFFFFFF);
  // EAX is the handler's return value; the ret lands on kExceptionReturn, which restores the
  // context.
  regs.setReg(0, 0);  // continue execution
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kCodeAddress + 2);
  EXPECT_EQ(regs.reg(0), 0x1234u);
  // EBX and EDI come back from the context record as saved at the fault, not as the dispatcher
  // left them.
  EXPECT_EQ(regs.reg(3), 0x11111111u);
  EXPECT_EQ(regs.reg(7), kUnmapped);
  EXPECT_EQ(regs.reg(5), 0xB5B5B5B5u);
  EXPECT_EQ(regs.reg(4), entryEsp);
  // The restored flags are the guest's flags only: never the trap flag.
  EXPECT_EQ(regs.eflags(), 0x0ED7u);
  // The return itself asks nothing: the only message is the original offer.
  EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(ExceptionDispatch, ControlPartAloneKeepsTheHandlersIntegerRegisters) {
  registerHandler(kHandler);
  const uint32_t entryEsp = regs.reg(4);
  faultAndDispatch();
  // With only the control part flagged, EIP and ESP come from the context while EDX and EBX keep
  // the dispatcher's values.
  setStack(contextAt + kFlags, 1);  // the control part without the integer part
  setStack(contextAt + kEip, kCodeAddress + 2);
  regs.setReg(0, 0);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kCodeAddress + 2);
  EXPECT_EQ(regs.reg(4), entryEsp);
  EXPECT_EQ(regs.reg(2), 0x77896DAEu);
  EXPECT_EQ(regs.reg(3), entryEsp);
}

TEST_F(ExceptionDispatch, DamagedFramesRefuseTheReturn) {
  struct Case {
    const char* name;
    std::function<void(ExceptionDispatch&, uint32_t esp)> damage;
    const char* message;
  };
  const char* damaged = "堆栈参数已损坏 ！请告诉我们吧!";
  const char* noControl = "控制范围内不使用的东西 ！请告诉我们吧!";
  // The last context case leaves 100 bytes below kTop for a record whose byte 204 must still lie
  // inside the window; flags 0 and 2 both lack the control part.
  const Case cases[] = {
      {"exception record outside the window", [](ExceptionDispatch& t, uint32_t esp) { t.setStack(esp + 4, 0); },
       damaged},
      {"context record outside the window", [](ExceptionDispatch& t, uint32_t esp) { t.setStack(esp + 12, 0x10); },
       damaged},
      {"context record running past the window's top",
       [](ExceptionDispatch& t, uint32_t esp) { t.setStack(esp + 12, kTop - 100); }, damaged},
      {"control part cleared", [](ExceptionDispatch& t, uint32_t) { t.setStack(t.contextAt + kFlags, 0); },
       noControl},
      {"integer part alone", [](ExceptionDispatch& t, uint32_t) { t.setStack(t.contextAt + kFlags, 2); },
       noControl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    regs.initEntryPoint(target);
    registerHandler(kHandler);
    faultAndDispatch();
    const uint32_t esp = regs.reg(4);
    c.damage(*this, esp);
    regs.setReg(0, 0);
    prompts.messages.clear();
    EXPECT_EQ(step(), kTraceIllegalStack);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, c.message);
    EXPECT_EQ(prompts.messages[0].caption, "TFixedRegs::returnFromExceptionHandler()");
    // Refused like any step: the return stays to be retried.
    EXPECT_EQ(regs.eip, kHandler);
    EXPECT_EQ(regs.reg(4), esp);
  }
}

// The inner record is registered last, so it heads the chain and its next field points at the
// outer record.
TEST_F(ExceptionDispatch, ContinueSearchPassesTheExceptionDownTheChain) {
  const uint32_t outer = registerHandler(kOuterHandler);
  registerHandler(kHandler, outer);
  const uint32_t entryEsp = regs.reg(4);
  faultAndDispatch();
  const uint32_t recordAt = stack(regs.reg(4) + 4);
  // EAX = 1 makes the return enter the next handler with a new frame that reuses the same
  // exception and context records.
  regs.setReg(0, 1);  // continue search
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kOuterHandler);
  const uint32_t esp = regs.reg(4);
  EXPECT_EQ(stack(esp), TFixedRegs::kExceptionReturn);
  EXPECT_EQ(stack(esp + 4), recordAt);
  EXPECT_EQ(stack(esp + 8), outer);
  EXPECT_EQ(stack(esp + 12), contextAt);

  // The outer handler handles it.
  setStack(contextAt + kEip, kCodeAddress + 2);
  regs.setReg(0, 0);
  ASSERT_EQ(step(), kTraceOk);
  EXPECT_EQ(regs.eip, kCodeAddress + 2);
  EXPECT_EQ(regs.reg(4), entryEsp);
}

// The only record's next is kNoRecord, so continuing the search restores the fault state and stops
// with kTraceException.
TEST_F(ExceptionDispatch, ContinueSearchAtTheChainsEndStopsAtTheFault) {
  registerHandler(kHandler);
  const uint32_t entryEsp = regs.reg(4);
  faultAndDispatch();
  regs.setReg(0, 1);
  EXPECT_EQ(step(), kTraceException);
  EXPECT_EQ(regs.eip, kCodeAddress);
  EXPECT_EQ(regs.reg(4), entryEsp);
  EXPECT_EQ(regs.reg(7), kUnmapped);
}

// The dispatcher leaves EDI at kUnmapped, so the rewritten handler faults the same way and a
// second frame is built below the first.
TEST_F(ExceptionDispatch, FaultInTheHandlerDispatchesAgain) {
  registerHandler(kHandler);
  faultAndDispatch();
  const uint32_t firstEsp = regs.reg(4);
  // The handler writes through EDI, which the dispatcher leaves as it was.
  target.bytes[kHandler - kBase] = 0x89;
  target.bytes[kHandler - kBase + 1] = 0x1F;
  ASSERT_EQ(step(), kTraceIllegalAddress);
  prompts.answers = {MsgAnswer::Yes};
  ASSERT_TRUE(offer(kTraceIllegalAddress));
  EXPECT_EQ(regs.eip, kHandler);
  EXPECT_LT(regs.reg(4), firstEsp);
  const uint32_t nested = stack(regs.reg(4) + 12);
  EXPECT_EQ(stack(nested + kEip), kHandler);
  EXPECT_EQ(stack(nested + kEsp), firstEsp);
}

// Only 64 bytes lie above the window's base, far less than the context record alone; the dispatch
// still reaches the handler, but its return step is refused.
TEST_F(ExceptionDispatch, DispatchAtTheWindowsBottomLosesWordsButStaysInside) {
  registerHandler(kHandler);
  regs.setReg(4, kStackBase + 64);
  code({0x0F, 0x0B});
  ASSERT_EQ(step(), kTraceUnsupported);
  prompts.answers = {MsgAnswer::Yes};
  ASSERT_TRUE(offer(kTraceUnsupported));
  EXPECT_EQ(regs.eip, kHandler);
  EXPECT_EQ(step(), kTraceIllegalStack);
}

}  // namespace
}  // namespace ryx

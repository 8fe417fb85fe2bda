// Start states of a trace and the questions when a traced TLS callback returns.
#include <gtest/gtest.h>

#include "../prompt_recorder.h"
#include "flat_target.h"

namespace ryx {
namespace {

using test::TFlatTarget;

// The entry-point start must clear what an earlier trace left behind, so the fixed 32-bit flag,
// the fixed segment and the pending trap are set to other values before initEntryPoint and checked
// back at zero.
TEST(TraceStart, EntryPointFrame) {
  TFlatTarget target;
  TFixedRegs regs;
  regs.known().fixed32 = 0xFF;
  regs.setFixedSeg(0x3F);
  regs.trapPending = 1;
  regs.initEntryPoint(target);
  // top is the end of the 16384-byte stack that readStack indexes by offset from stackBase; ESP
  // (register 4) lands 60 bytes below it.
  const uint32_t top = TFlatTarget::kStackBase + 16384;
  EXPECT_EQ(regs.stackBase, TFlatTarget::kStackBase);
  EXPECT_EQ(regs.eip, target.entry);
  EXPECT_EQ(regs.reg(4), top - 60);
  // readStack takes an offset from stackBase, so ESP is turned into one; the dword there is the
  // return address of the entry frame.
  EXPECT_EQ(regs.readStack(regs.reg(4) - regs.stackBase), TFixedRegs::kEntryReturn);
  // The highest dword of the stack is zero and the one below it holds the entry address.
  EXPECT_EQ(regs.readStack(16380), 0u);
  EXPECT_EQ(regs.readStack(16376), regs.eip);
  EXPECT_EQ(regs.readStack(0), 0x03020100u);
  // Compare the TLS-callback start, which gets 0x46 instead.
  EXPECT_EQ(regs.eflags(), 0x246u);
  EXPECT_EQ(regs.segment(TFixedRegs::CS), 0x1234);
  EXPECT_EQ(regs.getFixedSegment('c'), 0u);
  EXPECT_EQ(regs.known().fixed32, 0);
  EXPECT_EQ(regs.trapPending, 0u);
  EXPECT_EQ(regs.sehHead, 0xFFFFFFFFu);
  EXPECT_EQ(regs.tlsIndex, 0u);
  // Values by x86 register number, EAX to EDI; ESP, EBP and ESI lie inside the stack, while EDI
  // lies 0x5078 bytes above its top.
  const uint32_t expected[8] = {0, 0x10101, 0xFFFFFFFF, 0x7FFDF000, top - 60, top - 0x10, top - 0xE40, top + 0x5078};
  for (uint32_t r = 0; r < 8; ++r) EXPECT_EQ(regs.reg(r), expected[r]) << r;
}

// With callbacks listed, initTrace(target, true) starts at the first one, with index 0, and builds
// its frame: a sentinel return address, then the module base, 1 and 0 as the three arguments.
TEST(TraceStart, TlsCallbackFrameAndChoice) {
  TFlatTarget target;
  target.tls = {0x1100, 0x1200};
  TFixedRegs regs;
  regs.initTrace(target, true);
  EXPECT_EQ(regs.tlsIndex, 0u);
  EXPECT_EQ(regs.eip, TFlatTarget::kBase + 0x1100);
  EXPECT_EQ(regs.eflags(), 0x46u);
  // EAX holds the callback's own address, ECX 0x18 and EDI the image base.
  EXPECT_EQ(regs.reg(0), regs.eip);
  EXPECT_EQ(regs.reg(1), 0x18u);
  EXPECT_EQ(regs.reg(7), TFlatTarget::kBase);
  const uint32_t esp = regs.reg(4) - regs.stackBase;
  EXPECT_EQ(regs.readStack(esp), TFixedRegs::kTlsSentinel);
  EXPECT_EQ(regs.readStack(esp + 4), TFlatTarget::kBase);
  EXPECT_EQ(regs.readStack(esp + 8), 1u);
  EXPECT_EQ(regs.readStack(esp + 12), 0u);
  // ESI points 16 bytes above ESP, just past the return address and the three arguments.
  EXPECT_EQ(regs.reg(6), regs.reg(4) + 16);
  EXPECT_EQ(regs.readStack(esp + 24), TFlatTarget::kBase + 0x2F00);  // the callback's table slot
  // EBP addresses the last dword of the stack, which holds 0x12345678 in this frame.
  EXPECT_EQ(regs.reg(5), regs.stackBase + 16384 - 4);
  EXPECT_EQ(regs.readStack(16380), 0x12345678u);

  // With false, no callback runs: tlsIndex becomes 2, the number of callbacks, and EIP the entry
  // point.
  regs.initTrace(target, false);
  EXPECT_EQ(regs.tlsIndex, 2u);
  EXPECT_EQ(regs.eip, target.entry);
  // An empty list makes true fall back to the entry point as well.
  target.tls.clear();
  regs.initTrace(target, true);
  EXPECT_EQ(regs.eip, target.entry);
  // An index past the list gives EIP 0xFFFFFFFF.
  regs.initTlsCallback(3, target);
  EXPECT_EQ(regs.eip, 0xFFFFFFFFu);
}

// Both callbacks are a lone RET (0xC3), so each step returns to the sentinel and asks a question;
// the answer queued before the step decides what happens next.
TEST(TraceStart, ReturningCallbackAsksForTheNextStart) {
  TFlatTarget target;
  target.tls = {0x1000, 0x1010};
  target.bytes[0x1000] = target.bytes[0x1010] = 0xC3;
  TFixedRegs regs;
  regs.initTrace(target, true);
  test::PromptRecorder prompts;

  prompts.answers = {MsgAnswer::No};
  const uint32_t esp = regs.reg(4);
  // Answering No leaves EIP and ESP as they were before the RET, so the callback is not left.
  EXPECT_EQ(target.step(regs), kTraceOk);
  EXPECT_EQ(regs.eip, TFlatTarget::kBase + 0x1000);
  EXPECT_EQ(regs.reg(4), esp);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "你是否希望至执行下一个TLS 回调?");
  EXPECT_EQ(prompts.messages[0].caption, "TLS 回调返回...");
  EXPECT_EQ(prompts.messages[0].buttons, MsgButtons::YesNo);

  // Yes moves on: tlsIndex 1 and EIP at the second callback.
  prompts.answers = {MsgAnswer::Yes};
  EXPECT_EQ(target.step(regs), kTraceOk);
  EXPECT_EQ(regs.tlsIndex, 1u);
  EXPECT_EQ(regs.eip, TFlatTarget::kBase + 0x1010);

  // After the last callback the question changes to running to the entry point; Yes starts there
  // with tlsIndex 2, past the list.
  prompts.answers = {MsgAnswer::Yes};
  EXPECT_EQ(target.step(regs), kTraceOk);
  EXPECT_EQ(prompts.messages.back().text, "您想要执行到程序入口点吗?");
  EXPECT_EQ(regs.eip, target.entry);
  EXPECT_EQ(regs.tlsIndex, 2u);
}

}  // namespace
}  // namespace ryx

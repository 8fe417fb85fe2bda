// Seeded random instruction streams from random register states: whatever
// the guest does, it reaches only the file's bytes, the stack window and the
// FS cells. The 16 zero bytes behind the file stay zero, nothing crashes
// (ASan builds guard every host access), and a refused step changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "../prompt_recorder.h"
#include "flat_target.h"

namespace ryx {
namespace {

using test::TFlatTarget;

TEST(TraceContainment, RandomStreamsStayInTheSandbox) {
  test::PromptRecorder prompts;
  TFlatTarget target;
  TFixedRegs regs;
  regs.initEntryPoint(target);
  std::mt19937 random(20261213);
  for (uint32_t i = 0; i < TFlatTarget::kSize; ++i) target.bytes[i] = uint8_t(random());
  // Registers point into the image, the stack window or anywhere.
  auto randomValue = [&] {
    const uint32_t v = random();
    switch (v % 3) {
      case 0: return TFlatTarget::kBase + v % TFlatTarget::kSize;
      case 1: return regs.stackBase + v % TFixedRegs::kStackSize;
      default: return v;
    }
  };
  auto scramble = [&] {
    for (uint32_t r = 0; r < 8; ++r) regs.setReg(r, randomValue());
    regs.loadEflags(random());
    regs.trapPending = 0;
    regs.eip = TFlatTarget::kBase + TFlatTarget::kCode + random() % 0x1000;
  };
  scramble();
  uint32_t carried = 0;
  for (uint32_t step = 0; step < 1000000; ++step) {
    const TRegisterHead before = regs.head();
    const uint32_t eip = regs.eip;
    const int result = target.step(regs);
    if (result == kTraceOk) {
      ++carried;
      if (target.rvaToOffset(regs.eip - TFlatTarget::kBase) != 0xFFFFFFFF) continue;
    } else if (result != kTraceException) {
      ASSERT_EQ(std::memcmp(&before, &regs.head(), sizeof before), 0) << "result " << result;
      ASSERT_EQ(regs.eip, eip);
    }
    scramble();
  }
  for (uint32_t i = 0; i < 16; ++i) ASSERT_EQ(target.bytes[TFlatTarget::kSize + i], 0);
  EXPECT_GT(carried, 100000u);
}

}  // namespace
}  // namespace ryx

// Step engine fuzz target: the input becomes the register state (the first
// 36 bytes: EAX...EDI, EFLAGS) and the code and data of a flat image; up to
// 64 steps run. ASan guards that no access leaves the file block and the
// stack window, and a refused step must leave registers and EIP as they were.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../tests/core/prompt_recorder.h"
#include "../tests/core/tracer/flat_target.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 36) return 0;
  ryx::test::PromptRecorder prompts;
  ryx::test::TFlatTarget target;
  ryx::TFixedRegs regs;
  regs.initEntryPoint(target);
  for (uint32_t r = 0; r < 8; ++r) {
    uint32_t v;
    std::memcpy(&v, data + 4 * r, 4);
    // Half the registers point into the image or the stack window.
    if (v & 0x80000000u) v = (v & 1 ? regs.stackBase : ryx::test::TFlatTarget::kBase) + (v & 0x3FFF);
    regs.setReg(r, v);
  }
  uint32_t flags;
  std::memcpy(&flags, data + 32, 4);
  regs.loadEflags(flags);
  // The code at kCode, the input once more as data.
  const size_t code = std::min<size_t>(size - 36, 0x1000);
  std::memcpy(target.bytes.data() + ryx::test::TFlatTarget::kCode, data + 36, code);
  std::memcpy(target.bytes.data() + ryx::test::TFlatTarget::kData, data + 36, code);
  regs.eip = ryx::test::TFlatTarget::kBase + ryx::test::TFlatTarget::kCode;
  target.fileBytes = ryx::test::TFlatTarget::kCode + uint32_t(code) + 0x1000;
  for (int i = 0; i < 64; ++i) {
    ryx::TRegisterHead before = regs.head();
    const uint32_t eip = regs.eip;
    int result = target.step(regs);
    if (result == ryx::kTraceOk || result == ryx::kTraceException) continue;
    check(std::memcmp(&before, &regs.head(), sizeof before) == 0);
    check(regs.eip == eip);
    break;
  }
  return 0;
}

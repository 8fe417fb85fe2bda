// Step engine fuzz target: the input becomes the register state (the first
// 36 bytes: EAX...EDI, EFLAGS) and the code and data of a flat image; up to
// 64 steps run. ASan guards that no access leaves the file block and the
// stack window, and a refused step must leave registers and EIP as they were.
// EFLAGS bit 31 runs the trace in the emulated Windows, where every emulated
// function is an import a register may hold, so calls through registers
// reach each of them with hostile arguments.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../tests/core/prompt_recorder.h"
#include "../tests/core/tracer/flat_target.h"
#include "core/tracer/winapi/api_table.h"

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
  uint32_t flags;
  std::memcpy(&flags, data + 32, 4);
  regs.emulateApi = (flags & 0x80000000u) != 0;
  regs.initEntryPoint(target);
  // Every emulated function as an import value, 16 apart.
  using namespace ryx::winapi;
  constexpr uint32_t kFirstImport = 0x7000;
  uint32_t imports = 0;
  for (size_t g = 0; g < kAllGroupCount; ++g)
    for (size_t i = 0; i < kAllGroups[g].group->count; ++i)
      target.importValues[kFirstImport + 16 * imports++] = {kAllGroups[g].module, kAllGroups[g].group->functions[i].name};
  for (uint32_t r = 0; r < 8; ++r) {
    uint32_t v;
    std::memcpy(&v, data + 4 * r, 4);
    // Half the registers point into the image or the stack window, a
    // quarter of the rest are imports.
    if (v & 0x80000000u) v = (v & 1 ? regs.stackBase : ryx::test::TFlatTarget::kBase) + (v & 0x3FFF);
    else if ((v & 0x60000000u) == 0x60000000u) v = kFirstImport + 16 * (v % imports);
    regs.setReg(r, v);
  }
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
    // A wait for the user has returned the call's answer.
    if (result == ryx::kTraceOk || result == ryx::kTraceException || result == ryx::kTraceWaitsForUser) continue;
    check(std::memcmp(&before, &regs.head(), sizeof before) == 0);
    check(regs.eip == eip);
    break;
  }
  return 0;
}

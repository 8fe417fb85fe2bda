// MinGW programs of our own doing floating-point work, one compiled for the
// x87 unit and one for SSE2, traced in the emulated Windows to their
// ExitProcess: the exit code is what they give natively (11); with the
// setting off the first float instruction is refused as before.
#include <gtest/gtest.h>

#include "core/cpu/host_float_unit.h"
#include "core/document/document.h"
#include "core/tracer/winapi/emulated_process.h"
#include "core/ui/prompt.h"

namespace ryx {
namespace {

std::string fixture(const std::string& name) { return std::string(RYX_BINARY_DIR) + "/fixtures/" + name; }

int runToEnd(TDocument& d, const TSettings& settings) {
  d.placeViewAfterLoad(settings);
  TPromptQuestions questions;
  int result = kTraceOk;
  for (int i = 0; i < 200000 && result == kTraceOk; ++i) result = d.traceStep(i == 0, questions);
  return result;
}

TEST(FloatPrograms, RunToTheirNativeExitCode) {
  if (!cpu::kHostFloatUnit) GTEST_SKIP() << "no host float unit";
  for (const char* unit : {"x87", "sse2"}) {
    SCOPED_TRACE(unit);
    TDocument d;
    ASSERT_EQ(d.load(fixture(std::string("float_") + unit + ".exe")), LoadError::None);
    EXPECT_EQ(runToEnd(d, TSettings()), kTraceProgramEnded);
    ASSERT_NE(d.trace().regs().process(), nullptr);
    EXPECT_EQ(d.trace().regs().process()->exitCode, 11u);
  }
}

TEST(FloatPrograms, WithTheSettingOffTheFloatUnitIsRefused) {
  TDocument d;
  ASSERT_EQ(d.load(fixture("float_x87.exe")), LoadError::None);
  TSettings off;
  off.Emulate_API = 0;
  EXPECT_EQ(runToEnd(d, off), kTraceUnsupported);
  const uint32_t offset = d.image().rvaToOffset(d.trace().regs().eip - d.image().imageBase, false);
  uint8_t opcode = 0;
  ASSERT_TRUE(d.fileBytes().u8(offset, opcode));
  EXPECT_TRUE(opcode >= 0xD8 && opcode <= 0xDF) << "stopped at " << int(opcode);
}

}  // namespace
}  // namespace ryx

// A MinGW program of our own traced in the emulated Windows: it runs to its
// ExitProcess with the exit code the same calls give natively, its console
// output kept; with the setting off the first C runtime call stops it as
// the plain tracer does.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/cpu/host_float_unit.h"
#include "core/document/document.h"
#include "core/ui/prompt.h"
#include "core/tracer/winapi/emulated_process.h"

namespace ryx {
namespace {

std::string fixture(const std::string& name) { return std::string(RYX_BINARY_DIR) + "/fixtures/" + name; }

int runToEnd(TDocument& d, const TSettings& settings) {
  d.placeViewAfterLoad(settings);
  TPromptQuestions questions;
  int result = kTraceOk;
  for (int i = 0; i < 1000000 && result == kTraceOk; ++i) result = d.traceStep(i == 0, questions);
  return result;
}

TEST(EmulatedWindows, AProgramRunsToItsExitWithTheNativeResult) {
  TDocument d;
  ASSERT_EQ(d.load(fixture("emulated_crt.exe")), LoadError::None);
  EXPECT_EQ(runToEnd(d, TSettings()), kTraceProgramEnded);
  const TFixedRegs& regs = d.trace().regs();
  ASSERT_NE(regs.process(), nullptr);
  EXPECT_EQ(regs.process()->exitCode, 36u);
  EXPECT_EQ(regs.statusText(kTraceProgramEnded), "程序已结束, 退出代码 36");
  EXPECT_EQ(regs.process()->console, "[traced|  -42|ff  |0000BEEF|z|  x|%] 36\nbye\n");
  EXPECT_FALSE(d.FileChanged) << "the program's heap and stack are not the file";
}

// Strings, printf, the heap, qsort with a guest comparison, atexit: each
// program ends with the exit code and output of its native build.
TEST(EmulatedWindows, CRuntimeProgramsEndAsTheirNativeBuildsDo) {
  for (const char* name : {"crt_strings", "crt_printf", "crt_heap", "crt_sort", "crt_atexit"}) {
    SCOPED_TRACE(name);
    std::ifstream expected(fixture(name) + ".expected"), output(fixture(name) + ".out");
    if (!expected) GTEST_SKIP() << "no native build of the fixtures here";
    uint32_t code = 0;
    expected >> code;
    const std::string text((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    TDocument d;
    ASSERT_EQ(d.load(fixture(std::string(name) + ".exe")), LoadError::None);
    EXPECT_EQ(runToEnd(d, TSettings()), kTraceProgramEnded);
    ASSERT_NE(d.trace().regs().process(), nullptr);
    EXPECT_EQ(d.trace().regs().process()->exitCode, code);
    EXPECT_EQ(d.trace().regs().process()->console, text);
  }
}

// A section without raw data (.bss) must not hide the headers at the image
// base: the program compares them with its own image and exits with 42.
TEST(EmulatedWindows, TheHeadersAreReadableAtTheImageBase) {
  TDocument d;
  ASSERT_EQ(d.load(fixture("header_read.exe")), LoadError::None);
  EXPECT_EQ(runToEnd(d, TSettings()), kTraceProgramEnded);
  ASSERT_NE(d.trace().regs().process(), nullptr);
  EXPECT_EQ(d.trace().regs().process()->exitCode, 42u);
  EXPECT_FALSE(d.FileChanged);
}

TEST(EmulatedWindows, WithTheSettingOffTheRuntimeIsOutOfReach) {
  TDocument d;
  ASSERT_EQ(d.load(fixture("emulated_crt.exe")), LoadError::None);
  TSettings off;
  off.Emulate_API = 0;
  EXPECT_EQ(runToEnd(d, off), kTraceUnsupported);
  EXPECT_EQ(d.trace().regs().process(), nullptr);
  EXPECT_EQ(d.trace().regs().statusText(kTraceUnsupported), "命令不被支持的还!");
}

// MinGW programs doing floating-point work, one compiled for the x87 unit
// and one for SSE2: traced to the exit code they give natively (11); with
// the setting off the first float instruction is refused as before.
TEST(FloatPrograms, RunToTheirNativeExitCode) {
  if (!cpu::kHostFloatUnit) GTEST_SKIP() << "no host float unit";
  for (const char* unit : {"x87", "sse2"}) {
    SCOPED_TRACE(unit);
    TDocument d;
    ASSERT_EQ(d.load(fixture((std::string("float_") + unit + ".exe").c_str())), LoadError::None);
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

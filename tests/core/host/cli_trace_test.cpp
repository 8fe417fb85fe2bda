// ryx trace over MinGW-built fixtures: the checksum the entry code computes,
// the start points, breakpoints and the questions' answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "run_command.h"

namespace ryx {
namespace {

std::string fixture(const char* name) { return std::string(RYX_BINARY_DIR) + "/fixtures/" + name; }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The value of one register in a step line ("eax=6AF9E583").
std::string reg(const std::string& line, const char* name) {
  size_t at = line.find(std::string(name) + "=");
  return at == std::string::npos ? "" : line.substr(at + 4, 8);
}

// Checks the checksum run that starts at `from` in out: 3 set-up steps, 32
// rounds of 5, the store, and the return to the loader's address, which is
// not in the file (run with --no-api, as the tests of the plain tracer are).
void expectChecksumRun(const std::vector<std::string>& out, size_t from) {
  ASSERT_EQ(out.size(), from + 3 + 160 + 2 + 1);
  EXPECT_EQ(out[from].substr(0, 12), "00401000  0 ");
  const std::string& store = out[out.size() - 3];
  EXPECT_EQ(reg(store, "eax"), "6AF9E583");
  EXPECT_EQ(reg(store, "ecx"), "00000000");
  EXPECT_EQ(out[out.size() - 2].find("  3  "), 8u);
  EXPECT_EQ(out.back(), "不合法地址: 地址不在文件!");
}

TEST(CliTrace, EntryCodeReproducesItsChecksum) {
  test::RyxResult r = test::runRyx("trace " + fixture("trace_checksum.exe") + " --entry --steps 1000 --no-api");
  ASSERT_EQ(r.exitCode, 0);
  expectChecksumRun(lines(r.out), 0);
}

// In the emulated Windows the same return ends the program, with the
// checksum in EAX as its exit code.
TEST(CliTrace, TheEntryPointsReturnEndsTheEmulatedProgram) {
  std::vector<std::string> out =
      lines(test::runRyx("trace " + fixture("trace_checksum.exe") + " --entry --steps 1000").out);
  ASSERT_EQ(out.size(), 3u + 160 + 2 + 1);
  EXPECT_EQ(out[out.size() - 2].find("  13  "), 8u);
  EXPECT_EQ(out.back(), "程序已结束, 退出代码 " + std::to_string(0x6AF9E583u));
}

// The calls of a program of our own, one line each; --calls-only leaves the
// step lines out.
TEST(CliTrace, EmulatedCallsArePrintedBetweenTheSteps) {
  const std::string file = fixture("emulated_crt.exe");
  std::vector<std::string> all = lines(test::runRyx("trace " + file + " --entry --steps 5000").out);
  std::vector<std::string> calls = lines(test::runRyx("trace " + file + " --entry --steps 5000 --calls-only").out);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.back(), "程序已结束, 退出代码 36");
  EXPECT_EQ(calls[0].substr(0, 5), "call ");
  EXPECT_NE(calls[0].find("  msvcrt.dll!_onexit("), std::string::npos);
  EXPECT_NE(calls[1].find("  msvcrt.dll!malloc(28) = "), std::string::npos);
  // exit runs the atexit function, which returns into ExitProcess.
  EXPECT_NE(calls[calls.size() - 3].find("!puts(\"bye\") = "), std::string::npos);
  EXPECT_NE(calls[calls.size() - 2].find("kernel32.dll!ExitProcess(24) = "), std::string::npos);
  std::vector<std::string> callsOfAll;
  for (const std::string& line : all)
    if (line.rfind("call ", 0) == 0) callsOfAll.push_back(line);
  EXPECT_EQ(callsOfAll, std::vector<std::string>(calls.begin(), calls.end() - 1));
  const std::string printf = "msvcrt.dll!printf(\"%s %d\\n\") = 00000028";
  EXPECT_NE(std::find_if(calls.begin(), calls.end(), [&](const std::string& l) { return l.find(printf) != std::string::npos; }),
            calls.end());
  EXPECT_EQ(test::runRyx("trace " + file + " --no-api --calls-only").exitCode, 1);
}

TEST(CliTrace, StepLineFormat) {
  test::RyxResult r = test::runRyx("trace " + fixture("trace_checksum.exe") + " --entry --steps 2");
  ASSERT_EQ(r.exitCode, 0);
  std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0],
            "00401000  0  eax=00000000 ecx=00010101 edx=FFFFFFFF ebx=7FFDF000 esp=00807FE4 ebp=00808010 "
            "esi=00402000 edi=0080D098 efl=00000246");
  EXPECT_EQ(out[1].substr(0, 38), "00401005  0  eax=00000000 ecx=00000020");
  EXPECT_EQ(out[2], "");
}

TEST(CliTrace, BreakpointStopsTheRunButNotItsFirstStep) {
  test::RyxResult r =
      test::runRyx("trace " + fixture("trace_checksum.exe") + " --entry --break 0x400 --break 0x405 --steps 50");
  ASSERT_EQ(r.exitCode, 0);
  std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].substr(0, 13), "00401005  11 ");
  EXPECT_EQ(out[2], "中断点到达!");
}

TEST(CliTrace, TlsCallbackReturnAsksForTheEntryPoint) {
  const std::string file = fixture("trace_checksum.exe");
  // A load starts in the TLS callback; its RET asks, No keeps the trace there.
  std::vector<std::string> no = lines(test::runRyx("trace " + file + " --steps 3").out);
  ASSERT_EQ(no.size(), 4u);
  EXPECT_EQ(no[0].substr(0, 12), "0040101D  0 ");
  EXPECT_EQ(no[1].substr(0, 12), "00401023  0 ");
  EXPECT_EQ(no[2], no[1]);
  // Yes goes on at the entry point, where the checksum runs.
  std::vector<std::string> yes = lines(test::runRyx("trace " + file + " --yes --steps 1000 --no-api").out);
  ASSERT_GE(yes.size(), 2u);
  EXPECT_EQ(reg(yes[1], "esp"), "00807FE4");
  expectChecksumRun(yes, 2);
}

// The start states of the two callbacks of the TLS fixture, as the first
// step leaves them: refused by the plain tracer (the counter lies in
// uninitialised data, outside the file), carried out in the emulated Windows.
TEST(CliTrace, TlsFixtureStartStates) {
  const std::string file = fixture("tls_callbacks.exe");
  std::vector<std::string> first = lines(test::runRyx("trace " + file + " --steps 5 --no-api").out);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0],
            "00401000  3  eax=00401000 ecx=00000018 edx=00000000 ebx=00000000 esp=0080B008 ebp=0080B024 "
            "esi=0080B018 edi=00400000 efl=00000046");
  std::vector<std::string> second = lines(test::runRyx("trace " + file + " --tls 2 --steps 1 --no-api").out);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].substr(0, 26), "0040100A  3  eax=0040100A ");
  std::vector<std::string> emulated = lines(test::runRyx("trace " + file + " --steps 1").out);
  ASSERT_EQ(emulated.size(), 2u);
  EXPECT_EQ(emulated[0].substr(0, 12), "00401000  0 ");
}

// A program that registers its own exception handler at fs:[0] and faults
// three times (an unmapped write, a division by zero, an overflowing
// quotient): each fault goes to the handler, which steps over the faulting
// instruction; the program ends with what its handler saw in its registers.
TEST(CliTrace, FaultsAreTracedThroughTheProgramsHandler) {
  const std::string file = fixture("seh_resume.exe");
  std::vector<std::string> out = lines(test::runRyx("trace " + file + " --entry --yes --steps 500 --no-api").out);
  std::vector<std::string> exceptions;
  for (const std::string& line : out)
    if (line.rfind("exception ", 0) == 0) exceptions.push_back(line);
  EXPECT_EQ(exceptions, (std::vector<std::string>{"exception C0000005  handler=00401060",
                                                   "exception C0000094  handler=00401060",
                                                   "exception C0000095  handler=00401060"}));
  // The entry code's last step returns to the loader with its handler gone.
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out.back(), "不合法地址: 地址不在文件!");
  const std::string& last = out[out.size() - 2];
  EXPECT_EQ(last.substr(0, 12), "0040105F  3 ");
  EXPECT_EQ(reg(last, "eax"), "00000003");
  EXPECT_EQ(reg(last, "ebx"), "11111111");
  EXPECT_EQ(reg(last, "ecx"), "00500000");
  EXPECT_EQ(reg(last, "edx"), "00000001");
  EXPECT_EQ(reg(last, "esi"), "C0000005");
  EXPECT_EQ(reg(last, "edi"), "C0000094");
  EXPECT_EQ(reg(last, "ebp"), "C0000095");
  // The stack is back where the entry code found it (its first step pushed).
  EXPECT_EQ(std::stoul(reg(last, "esp"), nullptr, 16), std::stoul(reg(out[0], "esp"), nullptr, 16) + 4);

  // Without --yes the first fault ends the trace, as for any refused step.
  std::vector<std::string> no = lines(test::runRyx("trace " + file + " --entry --steps 500 --no-api").out);
  ASSERT_GE(no.size(), 2u);
  EXPECT_EQ(no[no.size() - 2].substr(0, 12), "0040101D  3 ");

  // The emulated Windows dispatches the same faults; the return ends the
  // program with EAX as its exit code.
  std::vector<std::string> emulated = lines(test::runRyx("trace " + file + " --entry --yes --steps 500").out);
  ASSERT_GE(emulated.size(), 2u);
  EXPECT_EQ(emulated.back(), "程序已结束, 退出代码 3");
  EXPECT_EQ(emulated[emulated.size() - 2].substr(0, 13), "0040105F  13 ");
}

TEST(CliTrace, BadOptionsAndNoTracePoint) {
  const std::string file = fixture("tls_callbacks.exe");
  for (const char* options : {"--entry --tls 1", "--tls 3", "--tls 0", "--steps 0", "--steps x", "--break",
                              "--bogus"}) {
    SCOPED_TRACE(options);
    EXPECT_EQ(test::runRyx("trace " + file + " " + options).exitCode, 1);
  }
  EXPECT_EQ(test::runRyx("trace /nonexistent/file.exe").exitCode, 1);
  // A file without a PE header has no entry point.
  EXPECT_EQ(test::runRyx("trace " + std::string(RYX_SOURCE_DIR) + "/README.md").exitCode, 1);
}

}  // namespace
}  // namespace ryx

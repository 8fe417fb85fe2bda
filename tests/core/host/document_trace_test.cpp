// The document's trace over the MinGW checksum fixture: a load starts it as
// ryx trace does, steps move TracePosition, breakpoints stop a run, and the
// guest's store into the file marks it changed outside the undo history;
// every reset starts a fresh record of the traced bytes, which the listing
// colours and which makes a run ask before it executes bytes the guest wrote.
#include <gtest/gtest.h>

#include "../prompt_recorder.h"
#include "../temp_dir.h"
#include "core/document/document.h"
#include "core/ui/prompt.h"
#include "core/listing/disassembly.h"

namespace ryx {
namespace {

std::string fixture(const char* name) { return std::string(RYX_BINARY_DIR) + "/fixtures/" + name; }

// Steps until a result other than 0, at most `limit` steps; the last result.
int run(TDocument& d, int limit) {
  TPromptQuestions questions;
  int result = kTraceOk;
  for (int i = 0; i < limit && result == kTraceOk; ++i) result = d.traceStep(i == 0, questions);
  return result;
}

TEST(DocumentTrace, LoadStartsTheTraceWhereTheViewPlacesIt) {
  TDocument d;
  ASSERT_EQ(d.load(fixture("trace_checksum.exe")), LoadError::None);
  d.placeViewAfterLoad(TSettings());
  // The default start is the first TLS callback, with its code's offset shown.
  EXPECT_EQ(d.trace().regs().eip, d.image().offsetToAddress(d.image().tlsCallbackOffsets[0]));
  EXPECT_EQ(uint32_t(d.view.TracePosition), d.trace().position());
  // The listing reads the context's registers.
  EXPECT_EQ(d.trace().knownRegisters(), &d.trace().regs().known());

  TSettings entry;
  entry.Start_tracer_at_TLS_callback = 0;
  d.trace().regs().toggleBreakPoint(0x405);
  d.placeViewAfterLoad(entry);
  EXPECT_EQ(d.trace().regs().eip, 0x401000u);
  EXPECT_EQ(d.view.TracePosition, 0x400);
  EXPECT_TRUE(d.trace().regs().isBreakPoint(0x405)) << "a reset keeps the breakpoints";

  ASSERT_EQ(d.load(fixture("trace_checksum.exe")), LoadError::None);
  EXPECT_TRUE(d.trace().regs().breakPoints().empty()) << "a new load drops them";
}

TEST(DocumentTrace, StepsFollowEipAndABreakpointStopsTheRun) {
  TDocument d;
  ASSERT_EQ(d.load(fixture("trace_checksum.exe")), LoadError::None);
  TSettings entry;
  entry.Start_tracer_at_TLS_callback = 0;
  d.placeViewAfterLoad(entry);
  TPromptQuestions questions;
  EXPECT_EQ(d.traceStep(false, questions), kTraceOk);
  EXPECT_EQ(d.view.TracePosition, 0x405);
  EXPECT_EQ(d.trace().regs().reg(6), 0x402000u);

  d.trace().regs().toggleBreakPoint(0x40C);
  EXPECT_EQ(run(d, 50), kTraceBreakPoint);
  EXPECT_EQ(d.view.TracePosition, 0x40C);
  EXPECT_EQ(d.traceStep(true, questions), kTraceOk) << "the step that leaves a breakpoint ignores it";
}

// The first instruction, BE 00 20 40 00, is MOV ESI,402000 in 32-bit code
// and MOV SI,2000 (three bytes) in 16-bit code: each step takes the
// listing's mode as it is at that step, not as the load chose it.
TEST(DocumentTrace, EachStepDecodesInTheListingsCurrentMode) {
  TDocument d;
  ASSERT_EQ(d.load(fixture("trace_checksum.exe")), LoadError::None);
  TSettings fromEntry;
  fromEntry.Start_tracer_at_TLS_callback = 0;
  TPromptQuestions questions;
  const struct {
    uint32_t bits;
    int32_t next;
  } cases[] = {{16, 0x403}, {32, 0x405}};
  for (const auto& c : cases) {
    d.placeViewAfterLoad(fromEntry);
    ASSERT_EQ(d.view.Bits, 32u);
    d.view.Bits = c.bits;
    EXPECT_EQ(d.traceStep(true, questions), kTraceOk);
    EXPECT_EQ(d.view.TracePosition, c.next) << c.bits;
  }
}

TEST(DocumentTrace, GuestStoreMarksTheFileChangedWithoutUndo) {
  test::TempDir dir;
  TDocument d;
  ASSERT_EQ(d.load(fixture("trace_checksum.exe")), LoadError::None);
  TSettings entry;
  entry.Start_tracer_at_TLS_callback = 0;
  d.placeViewAfterLoad(entry);
  // The loop and the store of the checksum; the return to the loader ends
  // the program and is not carried out.
  EXPECT_EQ(run(d, 1000), kTraceProgramEnded);
  EXPECT_EQ(d.view.TracePosition, 0x41C);
  EXPECT_TRUE(d.FileChanged);
  EXPECT_FALSE(d.history().canUndo());
  d.traceStopped();
  EXPECT_TRUE(d.FileChanged) << "re-parsing keeps the mark";

  // An undone edit does not hide the guest's store.
  const uint8_t nop = 0x90;
  ASSERT_TRUE(d.ChangeMemory(0x400, &nop, 1));
  d.Undo();
  EXPECT_TRUE(d.FileChanged);

  ASSERT_TRUE(d.save(dir.file("saved.exe"), false, false).ok);
  EXPECT_FALSE(d.FileChanged);
}

TEST(DocumentTrace, TheTracedLoopIsRecordedUntilTheNextReset) {
  TDocument d;
  ASSERT_EQ(d.load(fixture("trace_checksum.exe")), LoadError::None);
  TSettings entry;
  entry.Start_tracer_at_TLS_callback = 0;
  d.placeViewAfterLoad(entry);
  // The record, as large as the file, waits for the first step.
  EXPECT_EQ(d.trace().recorded(), nullptr);
  EXPECT_TRUE(d.trace().hasTraceStates());
  EXPECT_EQ(d.trace().simpleByteState(0x400), 0);
  EXPECT_EQ(run(d, 1000), kTraceProgramEnded);
  ASSERT_NE(d.trace().recorded(), nullptr);
  EXPECT_EQ(d.trace().recorded()->memSize(), d.fileSize());

  // The loop's code executed, the checksummed data read, the result written;
  // the RET at 0x41C that ended the program was not carried out.
  const uint32_t data = d.image().rvaToOffset(0x2000, false), result = data + 32;
  struct Case {
    uint32_t offset;
    uint8_t state;
  };
  for (const Case& c : {Case{0x400, 4}, Case{0x40B, 4}, Case{0x41B, 4}, Case{0x41C, 0}, Case{data, 2},
                        Case{data + 31, 2}, Case{result, 1}, Case{result + 4, 0}})
    EXPECT_EQ(d.trace().simpleByteState(c.offset), c.state) << std::hex << c.offset;

  // The listing gives the executed bytes the background of their state.
  {
    const TListingContext listing = d.listing();
    char line[400];
    TLinePosition at{0x400};
    ASSERT_TRUE(Disassembly(at, d.fileSize(), listing.sources(), TLineFormat(), line, sizeof line));
    EXPECT_NE(std::string(line).find("\x1E\x44" "BE"), std::string::npos) << line;
  }

  // The reset command: a fresh record, the same start, the history kept.
  const uint32_t jumps = d.trace().history().count();
  EXPECT_GT(jumps, 0u);
  d.traceReset(entry);
  EXPECT_EQ(d.trace().simpleByteState(0x400), 0) << "a reset starts a fresh record";
  EXPECT_EQ(d.view.TracePosition, 0x400);
  EXPECT_EQ(d.trace().history().count(), jumps);
  d.placeViewAfterLoad(entry);
  EXPECT_EQ(d.trace().history().count(), 0u) << "a load's reset empties the history";
  d.trace().startAtEntryPoint();
  EXPECT_EQ(run(d, 3), kTraceOk);
  d.trace().startAtEntryPoint();
  EXPECT_EQ(d.trace().simpleByteState(0x400), 4) << "a new start point keeps the record";

  d.unload();
  EXPECT_FALSE(d.trace().hasTraceStates());
}

TEST(DocumentTrace, ARunAsksBeforeExecutingBytesTheGuestWrote) {
  test::PromptRecorder prompts;
  TPromptQuestions questions;
  TDocument d;
  ASSERT_EQ(d.load(fixture("trace_checksum.exe")), LoadError::None);
  TSettings entry;
  entry.Start_tracer_at_TLS_callback = 0;
  d.placeViewAfterLoad(entry);
  EXPECT_EQ(d.traceStep(true, questions), kTraceOk);
  // As if the guest had stored into the next instructions.
  d.trace().vis()->setMemoryAccessed(0x405, true, 8);

  EXPECT_EQ(d.traceStep(true, questions), kTraceOk) << "a single step never asks";
  EXPECT_TRUE(prompts.messages.empty());

  prompts.answers = {MsgAnswer::No};
  EXPECT_EQ(d.traceStep(false, questions), kTraceModifiedCode);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].caption, "可以自我修改后的代码执行!");
  EXPECT_EQ(prompts.messages[0].buttons, MsgButtons::YesNoCancel);

  // Cancel goes on and stops asking until the run ends.
  prompts.answers = {MsgAnswer::Cancel};
  EXPECT_EQ(d.traceStep(false, questions), kTraceOk);
  EXPECT_EQ(d.traceStep(false, questions), kTraceOk);
  EXPECT_EQ(prompts.messages.size(), 2u);
  d.traceStopped();
  d.trace().vis()->setMemoryAccessed(0x40B, true, 1);
  prompts.answers = {MsgAnswer::Yes};
  for (int i = 0; i < 8 && prompts.messages.size() == 2; ++i) EXPECT_EQ(d.traceStep(false, questions), kTraceOk);
  EXPECT_EQ(prompts.messages.size(), 3u) << "a new run asks again";
}

}  // namespace
}  // namespace ryx

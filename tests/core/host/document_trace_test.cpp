// The document's trace over the MinGW checksum fixture: a load starts it as
// ryx trace does, steps move TracePosition, breakpoints stop a run, and the
// guest's store into the file marks it changed outside the undo history.
#include <gtest/gtest.h>

#include "../temp_dir.h"
#include "core/document/document.h"
#include "core/ui/prompt.h"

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

TEST(DocumentTrace, GuestStoreMarksTheFileChangedWithoutUndo) {
  test::TempDir dir;
  TDocument d;
  ASSERT_EQ(d.load(fixture("trace_checksum.exe")), LoadError::None);
  TSettings entry;
  entry.Start_tracer_at_TLS_callback = 0;
  d.placeViewAfterLoad(entry);
  // The loop and the store of the checksum; the return to the loader is refused.
  EXPECT_EQ(run(d, 1000), kTraceIllegalAddress);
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

}  // namespace
}  // namespace ryx

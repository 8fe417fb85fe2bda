// The record of traced bytes: saturating counters per byte, the padded last
// row, the summary the listing colours by, the range test the engine asks
// before running written bytes, and the rows the window follows.
#include <gtest/gtest.h>

#include "core/tracer/trace_vis.h"

namespace ryx {
namespace {

// The cases show rows of 320 bytes: 641 bytes need 3 rows, 960 bytes, so 960 - 641 = 319 filler
// bytes of 0xFF; 0 bytes give no rows at all.
TEST(TraceVis, RowsArePaddedWithWhiteFiller) {
  struct Case {
    uint32_t size, rows, filler;
  };
  for (const Case& c : {Case{640, 2, 0}, Case{641, 3, 319}, Case{1, 1, 319}, Case{0, 0, 0}}) {
    TTraceVis vis(c.size);
    EXPECT_EQ(vis.rowCount(), c.rows) << c.size;
    uint32_t filler = 0, untouched = 0;
    for (uint32_t i = 0; i < c.rows * TTraceVis::kRowBytes; ++i) {
      // rowStates(0) is read across every row, so the rows lie one after another from row 0.
      const uint8_t state = vis.rowStates(0)[i];
      filler += state == 0xFF;
      untouched += state == 0;
    }
    EXPECT_EQ(filler, c.filler) << c.size;
    EXPECT_EQ(untouched, c.size) << c.size;
  }
  EXPECT_EQ(TTraceVis::paletteColour(0xFF), 0xFFFFFFu) << "the filler is white";
  EXPECT_EQ(TTraceVis::paletteColour(0), 0u) << "untouched bytes are black";
}

// Each byte packs three saturating counters: one execution adds 0x20 and one write 0x01 (state
// 0x21 below); 9 executions and 5 reads stop at their masks, and 12 writes fill the rest up to
// 0xFF.
TEST(TraceVis, CountersSaturateAndTheSummaryNamesWhatHappened) {
  TTraceVis vis(1000);
  for (int i = 0; i < 9; ++i) vis.incExecuted(10, 1);
  for (int i = 0; i < 5; ++i) vis.setMemoryAccessed(10, false, 1);
  EXPECT_EQ(vis.rowStates(0)[10], TTraceVis::kExecuteMask | TTraceVis::kReadMask);
  for (int i = 0; i < 12; ++i) vis.setMemoryAccessed(10, true, 1);
  EXPECT_EQ(vis.rowStates(0)[10], 0xFF);

  vis.setMemoryAccessed(20, true, 1);
  vis.incExecuted(20, 1);
  EXPECT_EQ(vis.rowStates(0)[20], 0x21);

  struct Case {
    uint32_t offset;
    uint8_t simple;
  };
  // getSimpleByteState reduces the counters to bits, written 1, read 2, executed 4: the 4-byte
  // read marks 30 to 33, so 33 gives 2 and 34 gives 0; 41 was both written and read, so 3.
  vis.setMemoryAccessed(30, false, 4);
  vis.setMemoryAccessed(40, true, 2);
  vis.setMemoryAccessed(41, false, 1);
  for (const Case& c : {Case{0, 0}, Case{20, 5}, Case{33, 2}, Case{34, 0}, Case{40, 1}, Case{41, 3}, Case{10, 7}})
    EXPECT_EQ(vis.getSimpleByteState(c.offset), c.simple) << c.offset;
}

// Each kind of counter raises one channel, writes red, reads green, executions blue: a count of
// zero leaves a channel at 0x42, 0x3F or 0x42, one write gives red 0x5D and a full count 0xFF;
// only state 0 is black.
TEST(TraceVis, PaletteRedsWritesGreensReadsAndBluesExecutions) {
  struct Case {
    uint8_t state;
    uint32_t colour;
  };
  for (const Case& c : {Case{0x01, 0x5D3F42}, Case{0x07, 0xFF3F42}, Case{0x08, 0x427F42}, Case{0x20, 0x423F5D},
                        Case{0xE0, 0x423FFF}})
    EXPECT_EQ(TTraceVis::paletteColour(c.state), c.colour) << int(c.state);
}

// A range that runs past the end is clipped: incExecuted(98, 5) marks only 98 and 99, reports
// nothing and leaves the filler at 100 as it was.
TEST(TraceVis, OffsetsBeyondTheFileAreReportedAndRangesClippedAtItsEnd) {
  TTraceVis vis(100);
  vis.incExecuted(98, 5);
  EXPECT_EQ(vis.getSimpleByteState(99), 4);
  EXPECT_EQ(vis.rowStates(0)[100], 0xFF) << "the filler stays";
  EXPECT_TRUE(vis.takeFaults().empty());

  // The last instruction of the file: no message.
  EXPECT_TRUE(vis.wasWrittenOrRead(98, 2, 0xE0));
  // The third argument is a mask of state bits: bytes 98 and 99 were executed (0xE0) but never
  // written (7).
  EXPECT_FALSE(vis.wasWrittenOrRead(98, 2, 7));
  EXPECT_TRUE(vis.takeFaults().empty());

  // Offset 100 equals the file size and is rejected; each rejected call queues one message whose
  // caption names the method.
  vis.incExecuted(100, 1);
  vis.setMemoryAccessed(0xFFFFFFFF, true, 4);
  // Unlike incExecuted, wasWrittenOrRead rejects a range that runs past the end instead of
  // clipping it.
  EXPECT_FALSE(vis.wasWrittenOrRead(98, 3, 0xFF));
  // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits; the range is still rejected.
  EXPECT_FALSE(vis.wasWrittenOrRead(0xFFFFFFF0, 0x20, 0xFF)) << "a range that wraps is outside";
  EXPECT_EQ(vis.getSimpleByteState(100), 0);
  const char* captions[] = {"TTraceVis::incExecuted(): Illegal offset!",
                            "TTraceVis::setMemoryAccessed(): Illegal offset!",
                            "TTraceVis::wasWrittenOrRead(): Illegal offset!",
                            "TTraceVis::wasWrittenOrRead(): Illegal offset!",
                            "TTraceVis::getSimpleByteState(): Illegal offset!"};
  const std::vector<TMessage> faults = vis.takeFaults();
  ASSERT_EQ(faults.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(faults[i].caption, captions[i]) << i;
  // The text gives the offset and the file size in hex: 100 is 00000064.
  EXPECT_EQ(faults[0].text, "offs=00000064 memsize=00000064");
  EXPECT_TRUE(vis.takeFaults().empty()) << "taken once";

  // A run that keeps faulting does not pile up messages.
  for (int i = 0; i < 100; ++i) vis.incExecuted(200, 1);
  // 100 faulting calls queue only kFaultLimit messages.
  EXPECT_EQ(vis.takeFaults().size(), TTraceVis::kFaultLimit);
}

// 200000 bytes are 625 rows of 320; 625 - 446 leaves 179 rows in view. While following, an
// execution outside the view scrolls so that its row is 100 rows below the top: offset 100000 is
// row 312, so 212; offset 199999 is row 624, giving 524, clamped to 446.
TEST(TraceVis, ExecutionsOutsideTheShownRowsBringThemIntoViewWhileFollowing) {
  TTraceVis vis(200000);
  EXPECT_EQ(vis.rowCount(), 625u);
  EXPECT_EQ(vis.maxFirstRow(), 446u);
  vis.incExecuted(100, 1);
  EXPECT_EQ(vis.firstRow(), 0);
  vis.incExecuted(100000, 1);
  EXPECT_EQ(vis.firstRow(), 212);
  vis.incExecuted(199999, 1);
  EXPECT_EQ(vis.firstRow(), 446) << "clamped to the last full view";
  // Row 468 lies within rows 446 to 624, so the view stays put.
  vis.incExecuted(150000, 1);
  EXPECT_EQ(vis.firstRow(), 446) << "already shown";
  vis.incExecuted(100, 1);
  EXPECT_EQ(vis.firstRow(), 0) << "the row before the start is clamped to 0";

  // Once following is off, neither executions nor memory accesses scroll.
  vis.toggleFollowMode();
  vis.incExecuted(100000, 1);
  EXPECT_EQ(vis.firstRow(), 0) << "TAB switched following off";
  vis.setMemoryAccessed(100000, true, 1);
  EXPECT_EQ(vis.firstRow(), 0);

  // With 4 rows the only first row is 0, so scrollTo is clamped to it.
  TTraceVis small(1000);
  small.scrollTo(5);
  EXPECT_EQ(small.firstRow(), 0) << "a file that fits never scrolls";
}

}  // namespace
}  // namespace ryx

// The dump view over the trace's memory: what a guest address reads (the
// stack, the file's bytes, the section tails, the heap and the thread's
// blocks), where the rows stop, and how the view moves over the address
// space. A plain trace shows nothing beyond the file.
#include <gtest/gtest.h>

#include <string>

#include "../tracer/flat_target.h"
#include "core/dump/dump_view.h"
#include "core/tracer/guest_bytes.h"

namespace ryx {
namespace {

using test::TFlatTarget;

// The file holds the first 0x2000 bytes of the 0x3000 the image takes.
constexpr uint32_t kFileBytes = 0x2000;
constexpr uint32_t kTail = TFlatTarget::kBase + kFileBytes;
constexpr uint32_t kUnmapped = 0x12345678;

class DumpMemory : public ::testing::Test {
 protected:
  void start(bool emulate) {
    target.fileBytes = kFileBytes;
    target.bytes[0x10] = 0x4D;
    regs.emulateApi = emulate;
    regs.initEntryPoint(target);
    if (emulate) *regs.traceMemory().at(kTail + 1, 1) = 0x5A;
  }
  TGuestBytes guest() const { return TGuestBytes(regs, target, target.bytes.data()); }
  // The byte at an address, -1 where the guest has no memory.
  int byteAt(uint32_t address) const {
    uint8_t b = 0;
    return guest().read(address, b) ? b : -1;
  }

  TFlatTarget target;
  TFixedRegs regs;
};

TEST_F(DumpMemory, AddressesReadTheMemoryThatHoldsThem) {
  struct Case {
    const char* name;
    uint32_t address;
    int emulated, plain;  // the byte; -1: none
    bool beyondFile;      // in the emulated Windows
  };
  start(true);
  const uint32_t stack = regs.stackBase + 5;
  const uint32_t heap = regs.traceMemory().heapBase();
  const uint32_t tebSelf = TTraceMemory::kTebAddress + TTraceMemory::kTebSelf + 1;
  const Case cases[] = {
      {"file byte", TFlatTarget::kBase + 0x10, 0x4D, 0x4D, false},
      {"section tail", kTail + 1, 0x5A, -1, true},
      {"last byte of the image", TFlatTarget::kBase + 0x2FFF, 0, -1, true},
      {"heap", heap, 0, -1, true},
      {"thread block", tebSelf, 0xE0, -1, true},
      {"stack", stack, 5, -1, true},
      {"stack reserve", regs.stackLow(), 0, -1, true},
      {"unmapped", kUnmapped, -1, -1, false},
      {"past the image", TFlatTarget::kBase + 0x3000, -1, -1, false},
  };
  for (bool emulate : {true, false}) {
    start(emulate);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (emulate ? "" : " (plain trace)"));
      EXPECT_EQ(byteAt(c.address), emulate ? c.emulated : c.plain);
      EXPECT_EQ(guest().beyondFile(c.address), emulate && c.beyondFile);
    }
  }
}

TEST_F(DumpMemory, RowsShowTheGuestBytesAndStopWhereMemoryEnds) {
  start(true);
  // The image's last row, then nothing: rows keep their address only.
  TDumpView view{TFlatTarget::kBase + 0x2FF8, TFlatTarget::kBase + 0x2FF8, true, true, 3};
  view.guestMemory = true;
  *regs.traceMemory().at(view.topOffset, 1) = 'R';
  const TDumpPage page = dumpMemoryPage(view, guest());
  ASSERT_EQ(page.lines.size(), 3u);
  EXPECT_EQ(std::string(page.lines[0].text), ":00402FF8  5200 0000-0000 0000  R.......");
  EXPECT_EQ(std::string(page.lines[1].text), ":00403000" + std::string(23, ' '));
  EXPECT_TRUE(page.lines[0].marked);
  EXPECT_FALSE(page.lines[1].marked);
  EXPECT_EQ(page.secondOffset, 0x403000u);
  EXPECT_EQ(page.endOffset, 0x403010u);

  // The top of the address space ends the page.
  view.topOffset = 0xFFFFFFF0;
  const TDumpPage last = dumpMemoryPage(view, guest());
  EXPECT_EQ(last.lines.size(), 2u);
  EXPECT_EQ(last.endOffset, 0xFFFFFFFFu);
}

TEST(DumpMemoryMoves, RowsOverTheWholeAddressSpace) {
  TDumpView view{0x1000, kDumpNoMark, false, true, 4};
  view.guestMemory = true;
  struct Case {
    DumpMove move;
    uint32_t top, thumb, expected;
  };
  for (const Case& c : {Case{DumpMove::LineDown, 0x1000, 0, 0x1008}, Case{DumpMove::LineUp, 0x1000, 0, 0xFF8},
                        Case{DumpMove::LineUp, 4, 0, 0}, Case{DumpMove::PageDown, 0x1000, 0, 0x1018},
                        Case{DumpMove::PageUp, 0x1000, 0, 0xFE8}, Case{DumpMove::ByteOn, 0x1000, 0, 0x1001},
                        Case{DumpMove::ByteBack, 0, 0, 0}, Case{DumpMove::Top, 0x1000, 0, 0},
                        Case{DumpMove::Bottom, 0x1000, 0, 0xFFFFFFE0},
                        Case{DumpMove::LineDown, 0xFFFFFFF8, 0, 0xFFFFFFF8},
                        Case{DumpMove::Thumb, 0x1000, 0x1FFFFFFF, 0xFFFFFFF8}}) {
    SCOPED_TRACE(c.expected);
    view.topOffset = c.top;
    EXPECT_EQ(dumpMoved(view, c.move, c.thumb, nullptr, 0, false, TInstructionSet::Classic), c.expected);
  }
  view.topOffset = 0x7FFDE000;
  const TDumpScrollRange range = dumpScrollRange(view, 0);
  EXPECT_EQ(range.max, 0x1FFFFFFF);
  EXPECT_EQ(range.position, 0x7FFDE000 / 8);
}

}  // namespace
}  // namespace ryx

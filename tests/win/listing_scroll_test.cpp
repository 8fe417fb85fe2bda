/*
 * Checks the listing window's vertical scrolling on a multi-megabyte DLL: keys, the wheel, thumb
 * drags whose positions exceed 16 bits, the scaled fallback when scroll info is missing, and
 * row-wise scrolling in the hex dump. Each test sends real window messages to the document window
 * and pumps them. It then compares TopOffset, the scroll bar's range and position, and the painted
 * rows against RyxList output for the document's list options. Line sizes come from key presses
 * rather than fixed byte counts, so the expectations do not depend on instruction lengths.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/document/listing_scroll.h"
#include "listing_helpers.h"

namespace ryx::test {
namespace {

// A multi-megabyte DLL.
constexpr const char kBigDll[] = "shell32.dll";

// The modifier key flags go into the low word of wParam and the signed delta into the high word,
// as WM_MOUSEWHEEL packs them. The pump handles anything the handler posted before the test reads
// the view.
void Wheel(AppHarness& h, short delta, WORD keys = 0) {
  SendMessageW(h.doc().GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(keys, WORD(delta)), 0);
  h.pump();
}

TEST(ListingScroll, CodeScrollsOverTheWholeBigDllWithTheKeys) {
  LoadedDll dll(kBigDll);
  AppHarness& h = dll.h;
  const std::string& file = dll.file;
  win::TDWin& doc = h.doc();
  // More than 0x800000 bytes, so offsets and scroll positions lie far beyond what a 16-bit
  // position can hold.
  ASSERT_GT(doc.View().FileSize, 0x1000000u / 2);
  // In code view the bar has one position per byte offset, from 0 to FileSize - 1.
  EXPECT_EQ(ScrollMax(h), int(doc.View().FileSize - 1));  // far beyond 16 bits

  // End puts the top on the very last byte, not one page before it.
  Key(h, VK_END);
  EXPECT_EQ(doc.View().TopOffset, doc.View().FileSize - 1);
  EXPECT_EQ(GetScrollPos(doc.GetHandle(), SB_VERT), int(doc.View().FileSize - 1));
  std::vector<std::string> rows = PaintedRows(h);
  EXPECT_EQ(rows, RyxList(file, ListOptionsOf(doc)));
  // The offset after the last painted row equals FileSize, so the rows reach exactly to the end of
  // the file.
  EXPECT_EQ(doc.Listing().Screen().LineOffsets[doc.Listing().Screen().RowCount], doc.View().FileSize);

  // Line down at the last line stays; up and page up walk back by lines.
  Key(h, VK_DOWN);
  EXPECT_EQ(doc.View().TopOffset, doc.View().FileSize - 1);
  Key(h, VK_UP);
  const uint32_t lineBefore = doc.View().TopOffset;
  // Up from the last byte steps back one whole line of at least one byte, hence a strict
  // less-than.
  EXPECT_LT(lineBefore, doc.View().FileSize - 1);
  Key(h, VK_PRIOR);
  EXPECT_LT(doc.View().TopOffset, lineBefore);
  rows = PaintedRows(h);
  EXPECT_EQ(rows, RyxList(file, ListOptionsOf(doc)));

  // Left and right shift the top by one byte, within the file.
  const uint32_t top = doc.View().TopOffset;
  Key(h, VK_RIGHT);
  EXPECT_EQ(doc.View().TopOffset, top + 1);
  Key(h, VK_LEFT);
  Key(h, VK_LEFT);
  EXPECT_EQ(doc.View().TopOffset, top - 1);
  // The bar position follows TopOffset byte for byte in code view.
  EXPECT_EQ(GetScrollPos(doc.GetHandle(), SB_VERT), int(top - 1));
  Key(h, VK_HOME);
  EXPECT_EQ(doc.View().TopOffset, 0u);
  // Left at offset 0 stays at 0 rather than wrapping below zero.
  Key(h, VK_LEFT);
  EXPECT_EQ(doc.View().TopOffset, 0u);

  // A page is the window's whole lines less one.
  const uint32_t lines = doc.Listing().WholeLines();
  // Lines differ in byte length, so a page is measured by pressing Down lines - 1 times; with 30
  // whole lines that is 29 presses. Page Down from 0 must land on the same offset.
  for (uint32_t i = 0; i + 1 < lines; ++i) Key(h, VK_DOWN);
  const uint32_t byLines = doc.View().TopOffset;
  Key(h, VK_HOME);
  Key(h, VK_NEXT);
  EXPECT_EQ(doc.View().TopOffset, byLines);
}

TEST(ListingScroll, WheelScrollsLinesOrShiftsBytes) {
  LoadedDll dll(kBigDll);
  AppHarness& h = dll.h;
  win::TDWin& doc = h.doc();
  // The four- and five-line offsets are measured by keys so that the wheel cases below stay
  // independent of instruction lengths.
  const uint32_t start = doc.View().TopOffset;
  for (int i = 0; i < 4; ++i) Key(h, VK_DOWN);
  const uint32_t fourLines = doc.View().TopOffset;
  Key(h, VK_DOWN);
  const uint32_t fiveLines = doc.View().TopOffset;

  // A notch is 120 units, and a negative delta scrolls down. With no button held a notch moves
  // four lines, with the left button one line, and with the right button one byte, backward for a
  // positive delta.
  struct Case { const char* name; uint32_t from; short delta; WORD keys; uint32_t expected; };
  const Case cases[] = {
      {"a notch down scrolls four lines", start, -120, 0, fourLines},
      {"with the left button one line", fourLines, -120, MK_LBUTTON, fiveLines},
      {"with the right button one byte back", start, 120, MK_RBUTTON, start - 1},
      {"with the right button one byte on", start, -120, MK_RBUTTON, start + 1},
  };
  for (const Case& c : cases) {
    // Each case sets its own start, so no case depends on the one before.
    doc.View().TopOffset = c.from;
    Wheel(h, c.delta, c.keys);
    EXPECT_EQ(doc.View().TopOffset, c.expected) << c.name;
  }
  // Small deltas add up to a line.
  doc.View().TopOffset = fourLines;
  // At four lines per 120-unit notch a line is 30 units. So -20 moves nothing, and the next -10
  // brings the total to 30 and moves one line.
  Wheel(h, -20);
  EXPECT_EQ(doc.View().TopOffset, fourLines);
  Wheel(h, -10);
  EXPECT_EQ(doc.View().TopOffset, fiveLines);
}

TEST(ListingScroll, ThumbDragsReadThirtyTwoBitPositions) {
  LoadedDll dll(kBigDll);
  AppHarness& h = dll.h;
  win::TDWin& doc = h.doc();
  HWND w = doc.GetHandle();
  ScrollInfoBound bound;
  // The target lies 0x12345 below the file size, so WORD(target) in the message is truncated.
  // Reaching the full target shows that the handler reads the position set on the bar just before,
  // not the 16-bit one in the message.
  const int target = int(doc.View().FileSize) - 0x12345;
  SetScrollPos(w, SB_VERT, target, FALSE);
  VScroll(h, SB_THUMBTRACK, WORD(target));
  EXPECT_EQ(doc.View().TopOffset, uint32_t(target));
  VScroll(h, SB_THUMBPOSITION, WORD(target));
  VScroll(h, SB_ENDSCROLL);
  EXPECT_EQ(doc.View().TopOffset, uint32_t(target));
  EXPECT_EQ(GetScrollPos(w, SB_VERT), target);
  // No message box was raised during the drag.
  EXPECT_TRUE(h.prompts.messages.empty());
}

TEST(ListingScroll, ThumbDragsWithoutScrollInfoRunOnTheScaledRange) {
  LoadedDll dll(kBigDll);
  AppHarness& h = dll.h;
  win::TDWin& doc = h.doc();
  HWND w = doc.GetHandle();
  // The drag range in bytes: the last offset less a window of whole lines.
  const uint32_t scale = doc.View().FileSize - 1 - doc.Listing().WholeLines();
  // The first thumb track without scroll info switches the bar to a fixed scaled range, marked by
  // ThumbScaled.
  VScroll(h, SB_THUMBTRACK, 0);
  EXPECT_EQ(doc.View().ThumbScaled, 1u);
  EXPECT_EQ(ScrollMax(h), kScaledThumbRange);
  VScroll(h, SB_THUMBTRACK, 40000);
  // Computed in 64 bits because 40000 * scale overflows 32 bits. For example, a scale of 8,000,000
  // gives 320,000,000,000, and divided by 50000 that is 6,400,000.
  const uint32_t dragged = uint32_t(uint64_t(40000) * scale / 50000);
  EXPECT_EQ(doc.View().TopOffset, dragged);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 40000);
  VScroll(h, SB_THUMBPOSITION, 40000);
  VScroll(h, SB_ENDSCROLL);
  // Ending the scroll leaves scaled mode, restores one position per byte and puts the bar at the
  // dragged offset.
  EXPECT_EQ(doc.View().ThumbScaled, 0u);
  EXPECT_EQ(ScrollMax(h), int(doc.View().FileSize - 1));
  EXPECT_EQ(doc.View().TopOffset, dragged);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), int(dragged));
  EXPECT_TRUE(h.prompts.messages.empty());
}

TEST(ListingScroll, HexDumpScrollsByRowsToTheEndOfTheBigDll) {
  LoadedDll dll(kBigDll);
  AppHarness& h = dll.h;
  const std::string& file = dll.file;
  // Switches the window to the hex dump, which scrolls in rows of 16 bytes.
  Click(h, h.app().HexButton);
  win::TDWin& doc = h.doc();
  const int lines = int(doc.Listing().WholeLines());
  // The range counts rows: FileSize >> 4, plus 2, less the whole lines. For 0x800010 bytes and 30
  // lines that is 524289 + 2 - 30 = 524261.
  EXPECT_EQ(ScrollMax(h), int(doc.View().FileSize >> 4) + 2 - lines);

  Key(h, VK_END);
  // End goes five rows (80 bytes) past a full last page, rounded down to a row start. For 0x800000
  // bytes and 30 lines, 0x800000 - 480 + 80 = 0x7FFE70.
  EXPECT_EQ(doc.View().TopOffset, (doc.View().FileSize - 16 * lines + 80) & ~15u);
  std::vector<std::string> rows = PaintedRows(h);
  EXPECT_EQ(rows, RyxList(file, ListOptionsOf(doc)));
  // The last row holds the last byte; the rows below it stay empty.
  const TListingScreen& s = doc.Listing().Screen();
  // The last painted row starts at the 16-byte row that holds the last byte.
  EXPECT_EQ(s.Rows[s.RowCount - 1].offset, (doc.View().FileSize - 1) & ~15u);
  // Fewer rows than slots less one are painted, so empty slots remain below the data.
  EXPECT_LT(s.RowCount, s.LineSlots - 1);

  const uint32_t bottom = doc.View().TopOffset;
  Key(h, VK_NEXT);  // would pass the end: undone
  EXPECT_EQ(doc.View().TopOffset, bottom);
  Key(h, VK_UP);
  // Up moves exactly one 16-byte row.
  EXPECT_EQ(doc.View().TopOffset, bottom - 16);
  // The bottom rows lie past the range's end, where the bar stops.
  EXPECT_EQ(GetScrollPos(doc.GetHandle(), SB_VERT), std::min(int((bottom - 16) >> 4), ScrollMax(h)));
  Key(h, VK_HOME);
  EXPECT_EQ(doc.View().TopOffset, 0u);
  Key(h, VK_NEXT);
  // Page Down from 0 moves lines - 1 rows, 16 bytes each.
  EXPECT_EQ(doc.View().TopOffset, uint32_t(16 * lines - 16));
}

}  // namespace
}  // namespace ryx::test

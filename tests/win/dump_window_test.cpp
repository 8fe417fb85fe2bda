// The dump window in the program: the context-menu commands open it at the
// right place (here, at an RVA, at a memory address), its keys and scroll
// bar move it, a short file keeps it at 0, a patch of a shown byte repaints
// it, and the hover preview follows the listing's references.
#include <gtest/gtest.h>

#include <optional>

#include "core/document/command_ids.h"
#include "core/listing/hot_spot.h"
#include "dump_fixture.h"

namespace ryx::test {
namespace {

// Records a right-click whose offset and origin are both offset, so the next CM_DUMP* command sent
// to the frame takes its word or its target from there. x and y only need to fall inside the
// window.
void Context(win::TDWin& doc, uint32_t offset) {
  win::TDWin::TContextClick click;
  click.offset = click.origin = offset;
  click.x = click.y = 40;
  doc.SetContextClick(click);
}

// Sends the key straight to the open dump window, which must exist, then pumps so the repaint and
// the scroll-bar update finish before the test reads topOffset or the scroll position.
void DumpKey(PatchableImage& l, WPARAM key) {
  SendMessageW(l.doc().DumpWin()->GetHandle(), WM_KEYDOWN, key, 0);
  l.h.pump();
}

int DumpScrollMax(win::TDumpWin& w) {
  int low = 0, high = 0;
  GetScrollRange(w.GetHandle(), SB_VERT, &low, &high);
  return high;
}

// Non-zero while part of the window is invalid and not yet painted; pumping messages clears it.
bool Invalidated(win::TDumpWin& w) { return GetUpdateRect(w.GetHandle(), nullptr, FALSE) != FALSE; }

// Gives an empty string past the last painted line, so callers can still read [0] and compare it.
std::string LineText(win::TDumpWin& w, size_t i) {
  return i < w.Page().lines.size() ? w.Page().lines[i].text : "";
}

TEST(DumpWindow, CommandsOpenAtTheirPlace) {
  PatchableImage l(dumpImage());
  // Worked numbers: .text maps file 0x400 to RVA 0x1000. The word 0x1010 at 0x600 therefore lands
  // at file 0x410, and the address 0x401020 at 0x604 is RVA 0x1020, file 0x420. Code views start
  // two one-byte nops above the mark; data views start at it.
  struct {
    UINT command;
    uint32_t context, top, mark;
    bool hex;
  } cases[] = {
      {CM_DUMPCODE, 0x420, 0x41E, 0x420, false},     // the target two lines down
      {CM_DUMPDATA, 0x420, 0x420, 0x420, true},
      {CM_DUMPCODERVA, 0x600, 0x40E, 0x410, false},  // the word 0x1010 as an RVA
      {CM_DUMPDATARVA, 0x600, 0x410, 0x410, true},
      {CM_DUMPCODEMEM, 0x604, 0x41E, 0x420, false},  // the word 0x401020 as an address
      {CM_DUMPDATAMEM, 0x604, 0x420, 0x420, true},
  };
  // Keeps the last dump's handle so that each round can check the new dump destroyed the old
  // window.
  HWND previous = nullptr;
  for (const auto& c : cases) {
    Context(l.doc(), c.context);
    l.Command(c.command);
    win::TDumpWin* w = l.doc().DumpWin();
    ASSERT_NE(w, nullptr) << c.command;
    EXPECT_EQ(w->topOffset(), c.top) << c.command;
    EXPECT_EQ(w->markOffset(), c.mark) << c.command;
    EXPECT_EQ(w->hexMode(), c.hex) << c.command;
    ASSERT_FALSE(w->Page().lines.empty()) << c.command;
    EXPECT_EQ(w->Page().lines[0].offset, c.top) << c.command;
    // A line is marked exactly when it starts at the mark offset.
    for (const TDumpLine& line : w->Page().lines) EXPECT_EQ(line.marked, line.offset == c.mark) << c.command;
    EXPECT_EQ(LineText(*w, 0)[0], ':') << "a PE file shows memory addresses";
    if (previous) {
      EXPECT_FALSE(IsWindow(previous)) << "a new dump replaces the last one";
    }
    previous = w->GetHandle();
  }
  // After the loop previous is the last dump, still open, and its caption is read once.
  wchar_t caption[64] = L"";
  GetWindowTextW(previous, caption, 64);
  EXPECT_STREQ(caption, L"Dump Window - Press <TAB> to switch mode");
  EXPECT_TRUE(l.h.prompts.messages.empty());
}

// 115 and 116 switch an open dump window's labels with the listing's.
TEST(DumpWindow, FollowsTheListingsAddressKind) {
  PatchableImage l(dumpImage());
  Context(l.doc(), 0x420);
  l.Command(CM_DUMPDATA);
  win::TDumpWin* w = l.doc().DumpWin();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->virtualOffsets());
  l.Command(CM_RAWOFFSETS);
  // UpdateWindow forces the pending paint so that Page() is rebuilt with the new labels before it
  // is read.
  UpdateWindow(w->GetHandle());
  EXPECT_FALSE(w->virtualOffsets());
  // Raw file offsets lack the ':' that begins a memory address.
  EXPECT_NE(LineText(*w, 0)[0], ':') << LineText(*w, 0);
  l.Command(CM_VIRTUALOFFSETS);
  UpdateWindow(w->GetHandle());
  EXPECT_EQ(LineText(*w, 0)[0], ':') << LineText(*w, 0);
}

TEST(DumpWindow, WordsOutsideTheFileAreRefused) {
  PatchableImage l(dumpImage());
  struct {
    UINT command;
    const char* caption;
  } cases[] = {
      {CM_DUMPCODERVA, "无效的RVA 地址!"},
      {CM_DUMPDATARVA, "无效的RVA 地址!"},
      {CM_DUMPCODEMEM, "无效的内存地址!"},
      {CM_DUMPDATAMEM, "无效的内存地址!"},
  };
  for (const auto& c : cases) {
    // Cleared each round so that the size check counts only this command's prompt.
    l.h.prompts.messages.clear();
    // 0x608 holds the RVA 0x9000 that no section holds, so both the RVA reading and the
    // memory-address reading fail and no dump opens.
    Context(l.doc(), 0x608);
    l.Command(c.command);
    EXPECT_EQ(l.doc().DumpWin(), nullptr) << c.caption;
    ASSERT_EQ(l.h.prompts.messages.size(), 1u) << c.caption;
    EXPECT_EQ(l.h.prompts.messages[0].text, "对不起, 地址没有在文件!");
    EXPECT_EQ(l.h.prompts.messages[0].caption, c.caption);
  }
}

TEST(DumpWindow, KeysMoveAndSwitchTheDump) {
  PatchableImage l(dumpImage());
  Context(l.doc(), 0x420);
  l.Command(CM_DUMPDATA);
  win::TDumpWin& w = *l.doc().DumpWin();
  // Hex rows hold 8 bytes, so a file of 0x800 bytes has 256 rows and the range ends at 254. The
  // position is the top row, 0x420 / 8 = 132.
  EXPECT_EQ(DumpScrollMax(w), 0x800 / 8 - 2);
  EXPECT_EQ(GetScrollPos(w.GetHandle(), SB_VERT), 0x420 / 8);
  DumpKey(l, VK_TAB);
  EXPECT_FALSE(w.hexMode());
  EXPECT_EQ(w.topOffset(), 0x420u) << "TAB keeps the top";
  // Text mode scrolls by single bytes, so the range runs to the last byte offset.
  EXPECT_EQ(DumpScrollMax(w), 0x7FF);
  DumpKey(l, VK_DOWN);
  EXPECT_EQ(w.topOffset(), 0x421u) << "one nop on";
  DumpKey(l, VK_TAB);
  // Back in hex mode from top 0x421. End shows 0x7E0, Down moves one 8-byte row to 0x7E8, and Next
  // stops at 0x7EF. Home gives 0 and Next then moves a 40-byte page. Left stays at 0 and Right
  // steps one byte. Up from 2 stops at 0. The scroll position always reads top / 8, for example
  // 0x7EF / 8 = 253.
  struct {
    WPARAM key;
    uint32_t top;
  } keys[] = {{VK_END, 0x7E0}, {VK_DOWN, 0x7E8}, {VK_NEXT, 0x7EF}, {VK_HOME, 0}, {VK_NEXT, 40},
              {VK_PRIOR, 0},   {VK_LEFT, 0},     {VK_RIGHT, 1},    {VK_RIGHT, 2}, {VK_UP, 0}};
  for (const auto& k : keys) {
    DumpKey(l, k.key);
    EXPECT_EQ(w.topOffset(), k.top) << "key " << k.key;
    EXPECT_EQ(GetScrollPos(w.GetHandle(), SB_VERT), int(k.top / 8)) << "key " << k.key;
  }
  // The scroll-bar messages share the keys' limits: SB_BOTTOM gives 0x7E0, and SB_LINEUP then goes
  // up one 8-byte row to 0x7D8.
  SendMessageW(w.GetHandle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(w.topOffset(), 0x7E0u);
  SendMessageW(w.GetHandle(), WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(w.topOffset(), 0x7D8u);
  // Escape closes the dump, and the document no longer returns it.
  DumpKey(l, VK_ESCAPE);
  EXPECT_EQ(l.doc().DumpWin(), nullptr);
}

TEST(DumpWindow, ShortFilesStayAtTheirStart) {
  // Twelve bytes are less than a page, so the range is 0 and no key can move the top.
  PatchableImage l(std::vector<uint8_t>(12, 0x90));
  Context(l.doc(), 0);
  l.Command(CM_DUMPDATA);
  win::TDumpWin& w = *l.doc().DumpWin();
  EXPECT_EQ(DumpScrollMax(w), 0);
  for (WPARAM key : {VK_END, VK_NEXT, VK_DOWN}) {
    DumpKey(l, key);
    EXPECT_EQ(w.topOffset(), 0u) << "key " << key;
  }
  SendMessageW(w.GetHandle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(w.topOffset(), 0u);
  EXPECT_EQ(w.Page().lines.size(), 2u) << "12 bytes: a row of 8 and one of 4";
}

TEST(DumpWindow, PatchesOfShownBytesRepaintIt) {
  PatchableImage l(dumpImage());
  Context(l.doc(), 0x420);
  l.Command(CM_DUMPDATA);
  win::TDumpWin& w = *l.doc().DumpWin();
  // Opening the dump painted everything, so any invalid region after this comes from the patches
  // below.
  ASSERT_FALSE(Invalidated(w));
  const uint8_t cc = 0xCC;
  ASSERT_TRUE(l.doc().Document().ChangeMemory(0x500, &cc, 1));
  EXPECT_FALSE(Invalidated(w)) << "not shown";
  // 0x421 is the second byte of the top row 0x420..0x427, so the window is invalidated and then
  // reads "90CC 9090".
  ASSERT_TRUE(l.doc().Document().ChangeMemory(0x421, &cc, 1));
  EXPECT_TRUE(Invalidated(w));
  l.h.pump();
  EXPECT_NE(LineText(w, 0).find("90CC 9090"), std::string::npos) << LineText(w, 0);
  // Undo reaches the window through the same change notification as the patch.
  l.doc().Document().Undo();
  EXPECT_TRUE(Invalidated(w)) << "undo repaints too";
  l.h.pump();
  EXPECT_NE(LineText(w, 0).find("9090 9090"), std::string::npos) << LineText(w, 0);
}

// The painted hot spot of a kind, or null.
const HotSpot* SpotOfKind(win::TDWin& doc, uint32_t kind) {
  // Looks only at the spots of the last paint and returns a pointer into Screen(), which a later
  // paint rewrites.
  for (uint32_t i = 0; i < doc.Listing().Screen().HotSpotCount; ++i)
    if (doc.Listing().Screen().HotSpots[i].kind == kind) return &doc.Listing().Screen().HotSpots[i];
  return nullptr;
}

void MouseAt(PatchableImage& l, int32_t x, int32_t y) {
  SendMessageW(l.doc().GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  l.h.pump();
}

// The background of the code row of the line at offset in the last paint;
// nullopt when the line is not painted.
std::optional<RowBackground> LineBackground(win::TDWin& doc, uint32_t offset) {
  // Forces any pending paint so that Screen() describes the current state before the rows are
  // searched.
  UpdateWindow(doc.GetHandle());
  const TListingScreen& screen = doc.Listing().Screen();
  for (uint32_t i = 0; i < screen.RowCount; ++i)
    if (screen.Rows[i].kind == RowKind::Code && screen.Rows[i].offset == offset) return screen.Rows[i].background;
  return std::nullopt;
}

TEST(DumpWindow, PreviewFollowsTheHoveredReference) {
  PatchableImage l(dumpImage());
  // Puts 0x400 at the top and paints, so the call and the memory read both get hot spots.
  l.doc().GotoOffset(0x400, 0);
  PaintedRows(l.h);
  const HotSpot* call = SpotOfKind(l.doc(), kHotSpotCall);
  const HotSpot* memory = SpotOfKind(l.doc(), kHotSpotMemory);
  ASSERT_TRUE(call && memory);
  // Copied now, because every MouseAt pumps and repaints and may rewrite the array that call and
  // memory point into.
  const HotSpot callSpot = *call, memorySpot = *memory;
  // The call at 0x400 targets 0x420, so the code preview marks 0x420 and starts two nops above it,
  // at 0x41E.
  MouseAt(l, callSpot.x + 1, callSpot.y + 1);
  win::TDumpWin* preview = l.doc().PreviewWin();
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->scrollable());
  EXPECT_FALSE(preview->hexMode()) << "a call shows code";
  EXPECT_EQ(preview->markOffset(), 0x420u);
  EXPECT_EQ(preview->topOffset(), 0x41Eu);
  EXPECT_NE(GetActiveWindow(), preview->GetHandle()) << "the preview never takes the focus";
  EXPECT_EQ(LineBackground(l.doc(), 0x420), RowBackground::Trace) << "the previewed line is lit in the listing";
  MouseAt(l, memorySpot.x + 1, memorySpot.y + 1);
  ASSERT_EQ(l.doc().PreviewWin(), preview) << "one preview, retargeted";
  EXPECT_TRUE(preview->hexMode()) << "a memory reference shows bytes";
  // The read of 0x401030 maps to file 0x430, where the hex preview both starts and marks.
  EXPECT_EQ(preview->topOffset(), 0x430u);
  EXPECT_EQ(preview->markOffset(), 0x430u);
  EXPECT_EQ(LineBackground(l.doc(), 0x420), RowBackground::None) << "a new target puts the light out";
  MouseAt(l, callSpot.x + 1, callSpot.y + 1);
  EXPECT_EQ(LineBackground(l.doc(), 0x420), RowBackground::Trace);
  // x = 0 stays on the same row but leaves the reference's spot.
  MouseAt(l, 0, memorySpot.y + 1);
  EXPECT_EQ(l.doc().PreviewWin(), nullptr) << "leaving the reference closes it";
  EXPECT_EQ(LineBackground(l.doc(), 0x420), RowBackground::None);

  // A left click on the memory reference opens the data dump there.
  MouseAt(l, memorySpot.x + 1, memorySpot.y + 1);
  // Hovers first so the preview is open, then sends a full press and release on the memory spot.
  SendMessageW(l.doc().GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(memorySpot.x + 1, memorySpot.y + 1));
  SendMessageW(l.doc().GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(memorySpot.x + 1, memorySpot.y + 1));
  l.h.pump();
  ASSERT_NE(l.doc().DumpWin(), nullptr);
  EXPECT_TRUE(l.doc().DumpWin()->hexMode());
  EXPECT_EQ(l.doc().DumpWin()->topOffset(), 0x430u);
  EXPECT_EQ(l.doc().PreviewWin(), nullptr) << "the dump took the preview's place";
}

}  // namespace
}  // namespace ryx::test

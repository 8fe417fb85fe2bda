// Goto, search and the mouse in the window over the MinGW checksum fixture:
// the goto dialog and the entry point with their history entries, the
// search dialog, following a jump by click, and the right-button menus'
// entries and commands, the relocation entries' among them.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_harness.h"
#include "core/document/command_ids.h"
#include "listing_helpers.h"

namespace ryx::test {
namespace {

struct LoadedFixture {
  LoadedFixture() : h(dir) {
    h.start(std::string(RYX_FIXTURE_DIR) + "/trace_checksum.exe");
    h.waitForScan();
    PaintedRows(h);
  }
  win::TDWin& doc() { return h.doc(); }
  void Command(UINT id) {
    SendMessageW(h.frame(), WM_COMMAND, id, 0);
    h.pump();
  }
  const TReturnManager& history() { return doc().Document().trace().history(); }
  TempDir dir;
  AppHarness h;
};

LPARAM At(int32_t x, int32_t y) { return MAKELPARAM(x, y); }

// The context menu's target, as a right click there would choose it.
void SetContext(win::TDWin& doc, uint32_t offset, uint32_t origin) {
  win::TDWin::TContextClick click;
  click.offset = offset;
  click.origin = origin;
  doc.SetContextClick(click);
}

void LeftClick(AppHarness& h, int32_t x, int32_t y) {
  HWND w = h.doc().GetHandle();
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
  SendMessageW(w, WM_LBUTTONUP, 0, At(x, y));
  h.pump();
}

// The popup menu a right click opens: its commands (0 for separators) and
// the grayed ones, read when it opens and then closed again.
struct MenuSeen {
  bool opened = false;
  std::vector<UINT> commands;
  std::vector<UINT> grayed;
};

MenuSeen* gSeen = nullptr;
WNDPROC gOldProc = nullptr;

LRESULT CALLBACK Spy(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITMENUPOPUP && gSeen) {
    HMENU m = reinterpret_cast<HMENU>(wp);
    gSeen->opened = true;
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      const UINT id = GetMenuItemID(m, i);
      gSeen->commands.push_back(id == UINT(-1) ? 0 : id);
      if (GetMenuState(m, UINT(i), MF_BYPOSITION) & MF_GRAYED) gSeen->grayed.push_back(id);
    }
    PostMessageW(w, WM_CANCELMODE, 0, 0);
    EndMenu();
  }
  return CallWindowProcW(gOldProc, w, msg, wp, lp);
}

MenuSeen RightClick(AppHarness& h, int32_t x, int32_t y) {
  MenuSeen seen;
  HWND w = h.doc().GetHandle();
  gSeen = &seen;
  gOldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Spy)));
  SendMessageW(w, WM_RBUTTONDOWN, MK_RBUTTON, At(x, y));
  SendMessageW(w, WM_RBUTTONUP, 0, At(x, y));
  SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gOldProc));
  gSeen = nullptr;
  h.pump();
  return seen;
}

TEST(Navigation, GotoDialogKindsHistoryAndMemory) {
  LoadedFixture f;
  win::TDWin& doc = f.doc();
  f.Command(CM_GOTO);
  win::TGotoDlg* dialog = doc.GotoDialog();
  ASSERT_NE(dialog, nullptr);
  HWND d = dialog->GetHandle();
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_GOTO_RVA)));
  // Memory address 402000 is the data section's first raw byte.
  SetDlgItemTextA(d, IDC_GOTO_VALUE, "402000");
  CheckRadioButton(d, IDC_GOTO_FILEOFFSET, IDC_GOTO_MEMADDRESS, IDC_GOTO_MEMADDRESS);
  const uint32_t before = doc.View().TopOffset;
  const uint32_t entries = f.history().count();
  SendMessageW(d, WM_COMMAND, IDC_GOTO_GO, 0);
  f.h.pump();
  EXPECT_EQ(doc.View().TopOffset, 0x600u);
  ASSERT_EQ(f.history().count(), entries + 1);
  EXPECT_EQ(f.history().entry(entries).kind, kReturnGoto);
  EXPECT_EQ(f.history().entry(entries).fileOffset, before);
  // The same text as a file offset lies outside the file: refused, the view stays.
  CheckRadioButton(d, IDC_GOTO_FILEOFFSET, IDC_GOTO_MEMADDRESS, IDC_GOTO_FILEOFFSET);
  SendMessageW(d, WM_COMMAND, IDC_GOTO_GO, 0);
  f.h.pump();
  ASSERT_FALSE(f.h.prompts.messages.empty());
  EXPECT_EQ(f.h.prompts.messages.back().text, "00402000");
  EXPECT_EQ(f.h.prompts.messages.back().caption, "无效的转到地址:");
  EXPECT_EQ(doc.View().TopOffset, 0x600u);
  // An RVA in no section is refused before anything is recorded.
  const uint32_t recorded = f.history().count();
  SetDlgItemTextA(d, IDC_GOTO_VALUE, "9000");
  CheckRadioButton(d, IDC_GOTO_FILEOFFSET, IDC_GOTO_MEMADDRESS, IDC_GOTO_RVA);
  SendMessageW(d, WM_COMMAND, IDC_GOTO_GO, 0);
  f.h.pump();
  EXPECT_EQ(f.h.prompts.messages.back().caption, "无效的RVA 地址!");
  EXPECT_EQ(f.history().count(), recorded);
  // Closing keeps the value and kind for the next opening.
  SendMessageW(d, WM_CLOSE, 0, 0);
  f.h.pump();
  EXPECT_EQ(doc.GotoDialog(), nullptr);
  f.Command(CM_GOTO);
  ASSERT_NE(doc.GotoDialog(), nullptr);
  d = doc.GotoDialog()->GetHandle();
  char text[32] = "";
  GetDlgItemTextA(d, IDC_GOTO_VALUE, text, sizeof text);
  EXPECT_STREQ(text, "00009000");
  EXPECT_EQ(IsDlgButtonChecked(d, IDC_GOTO_RVA), BST_CHECKED);
}

// Both dialogs work on the loaded file: a load closes them, and so does the
// close question's way on (the search dialog, which the goto dialog outlives).
TEST(Navigation, ALoadClosesTheGotoAndSearchDialogs) {
  LoadedFixture f;
  win::TDWin& doc = f.doc();
  f.Command(CM_GOTO);
  f.Command(CM_SEARCH);
  ASSERT_NE(doc.GotoDialog(), nullptr);
  ASSERT_NE(doc.SearchDialog(), nullptr);
  EXPECT_TRUE(doc.CanClose());
  EXPECT_EQ(doc.SearchDialog(), nullptr);
  EXPECT_NE(doc.GotoDialog(), nullptr);
  f.Command(CM_SEARCH);
  ASSERT_EQ(doc.LoadFile(1), 0u);
  f.h.pump();
  EXPECT_EQ(doc.GotoDialog(), nullptr);
  EXPECT_EQ(doc.SearchDialog(), nullptr);
}

TEST(Navigation, EntryPointTwiceRecordsTheViewOnce) {
  LoadedFixture f;
  f.doc().GotoOffset(0x600, 0);
  const uint32_t entries = f.history().count();
  f.Command(CM_GOTOEP);
  f.Command(CM_GOTOEP);
  EXPECT_EQ(f.doc().View().TopOffset, 0x400u);
  EXPECT_EQ(f.history().count(), entries + 1);
}

TEST(Navigation, SearchDialogFindsAndOffersToWrap) {
  LoadedFixture f;
  win::TDWin& doc = f.doc();
  f.Command(CM_SEARCH);
  ASSERT_NE(doc.SearchDialog(), nullptr);
  HWND d = doc.SearchDialog()->GetHandle();
  SetDlgItemTextA(d, IDC_SEARCH_PHRASE, "CHECKSUM");
  CheckRadioButton(d, IDC_SEARCH_HEXVALUE, IDC_SEARCH_UNICODE, IDC_SEARCH_ASCII);
  const uint32_t entries = f.history().count();
  SendMessageW(d, WM_COMMAND, IDC_SEARCH_GO, 0);
  f.h.pump();
  EXPECT_EQ(doc.SearchDialog()->lastHit, 0x618u);  // case ignored by default
  EXPECT_EQ(f.history().count(), entries + 1);
  EXPECT_EQ(f.history().entry(entries).kind, kReturnSearch);
  // Searching again from there: no further match, the wrap offer declined.
  f.h.prompts.answers.push_back(MsgAnswer::No);
  const size_t shown = f.h.prompts.messages.size();
  SendMessageW(d, WM_COMMAND, IDC_SEARCH_GO, 0);
  f.h.pump();
  ASSERT_EQ(f.h.prompts.messages.size(), shown + 1);
  EXPECT_EQ(f.h.prompts.messages.back().caption, "到达结束的文件");
  // A hex phrase with a stray letter: the type's message; two of them make a text.
  SetDlgItemTextA(d, IDC_SEARCH_PHRASE, "12g4");
  CheckRadioButton(d, IDC_SEARCH_HEXVALUE, IDC_SEARCH_UNICODE, IDC_SEARCH_HEXVALUE);
  SendMessageW(d, WM_COMMAND, IDC_SEARCH_GO, 0);
  f.h.pump();
  EXPECT_EQ(f.h.prompts.messages.back().caption, "无效的hex 值");
  SetDlgItemTextA(d, IDC_SEARCH_PHRASE, "own checksum");
  SendMessageW(d, WM_COMMAND, IDC_SEARCH_GO, 0);
  f.h.pump();
  EXPECT_EQ(IsDlgButtonChecked(d, IDC_SEARCH_ASCII), BST_CHECKED);
}

TEST(Navigation, ClickFollowsAJumpAndRecordsIt) {
  LoadedFixture f;
  win::TDWin& doc = f.doc();
  f.Command(CM_GOTOEP);
  PaintedRows(f.h);
  const TListingScreen& s = doc.Listing().Screen();
  const HotSpot* jump = std::find_if(s.HotSpots, s.HotSpots + s.HotSpotCount,
                                     [](const HotSpot& h) { return h.kind == kHotSpotJump; });
  ASSERT_NE(jump, s.HotSpots + s.HotSpotCount) << "the loop's jump is painted";
  const HotSpot spot = *jump;
  const uint32_t entries = f.history().count();
  SendMessageW(doc.GetHandle(), WM_MOUSELEAVE, 0, 0);  // nothing hovered
  LeftClick(f.h, spot.x + 1, spot.y + 1);
  EXPECT_EQ(doc.View().TopOffset, spot.target);
  ASSERT_EQ(f.history().count(), entries + 1);
  EXPECT_EQ(f.history().entry(entries).kind, kReturnJump);
  EXPECT_EQ(f.history().entry(entries).fileOffset, spot.origin);
  // Released without a press in the listing: nothing happens.
  SendMessageW(doc.GetHandle(), WM_LBUTTONUP, 0, At(spot.x + 1, spot.y + 1));
  f.h.pump();
  EXPECT_EQ(f.history().count(), entries + 1);
}

TEST(Navigation, RightClickMenus) {
  LoadedFixture f;
  win::TDWin& doc = f.doc();
  f.Command(CM_GOTOEP);
  PaintedRows(f.h);
  const int32_t cw = doc.Listing().CharWidth(), lh = doc.Listing().LineHeight();
  // Address column of the first row: menu A on the line's start.
  MenuSeen a = RightClick(f.h, 2 * cw, lh / 2);
  ASSERT_TRUE(a.opened);
  EXPECT_EQ(a.commands, (std::vector<UINT>{196, 0, 194, 195, 0, 19001, 191}));
  EXPECT_EQ(doc.ContextClick().origin, doc.Listing().Screen().LineOffsets[0]);
  // 19001 toggles the breakpoint there.
  f.Command(CM_TOGGLEBREAKPOINT);
  EXPECT_TRUE(doc.Document().trace().regs().isBreakPoint(doc.ContextClick().origin));
  // A byte of the first code row (marker rows hold no bytes): menu C with
  // the PE and relocation entries.
  uint32_t row = 0;
  while (row + 2 < doc.Listing().Screen().LineSlots && doc.Listing().Screen().LineOffsets[row + 1] == doc.Listing().Screen().LineOffsets[row]) ++row;
  MenuSeen c = RightClick(f.h, 11 * cw, int32_t(row) * lh + lh / 2);
  ASSERT_TRUE(c.opened);
  EXPECT_EQ(doc.ContextClick().offset, doc.Listing().Screen().LineOffsets[row]);
  EXPECT_NE(std::find(c.commands.begin(), c.commands.end(), UINT(CM_GOTOMEMADDRESS)), c.commands.end());
  EXPECT_NE(std::find(c.commands.begin(), c.commands.end(), UINT(CM_GOTORELOCATION)), c.commands.end());
  // Below the painted rows, and far below the slot table: no menu.
  EXPECT_FALSE(RightClick(f.h, 2 * cw, int32_t(doc.Listing().Screen().LineSlots - 1) * lh + 1).opened);
  EXPECT_FALSE(RightClick(f.h, 2 * cw, 5000 * lh).opened);
  EXPECT_FALSE(RightClick(f.h, 2 * cw, -3).opened);
  // A reference the mouse did not hover over opens nothing.
  SendMessageW(doc.GetHandle(), WM_MOUSELEAVE, 0, 0);  // nothing hovered
  ASSERT_GT(doc.Listing().Screen().HotSpotCount, 0u);
  const HotSpot spot = doc.Listing().Screen().HotSpots[0];
  EXPECT_FALSE(RightClick(f.h, spot.x + 1, spot.y + 1).opened);
  SendMessageW(doc.GetHandle(), WM_MOUSEMOVE, 0, At(spot.x + 1, spot.y + 1));  // the first spot hovered
  MenuSeen b = RightClick(f.h, spot.x + 1, spot.y + 1);
  ASSERT_TRUE(b.opened);
  EXPECT_EQ(b.commands, (std::vector<UINT>{139, 0, 192, 193, 0, 194, 195, 0, 191}));
  EXPECT_EQ(doc.ContextClick().offset, spot.target);
}

TEST(Navigation, ContextWordGotosAndSearch) {
  LoadedFixture f;
  win::TDWin& doc = f.doc();
  // The entry's first instruction is "mov esi,00402000": its word at 0x401 is a memory address.
  SetContext(doc, 0x401, 0x401);
  const uint32_t entries = f.history().count();
  f.Command(CM_GOTOMEMADDRESS);
  EXPECT_EQ(doc.View().TopOffset, 0x600u);
  EXPECT_EQ(f.history().entry(entries).fileOffset, 0x401u);
  f.Command(CM_GOTORVA);
  EXPECT_EQ(f.h.prompts.messages.back().caption, "无效的RVA 地址!");
  EXPECT_EQ(f.h.prompts.messages.back().text, "对不起, 地址没有在文件!");
  // "查找 32-位值": the same word found from the start, as a context search.
  f.Command(CM_SEARCHVALUE);
  ASSERT_NE(doc.SearchDialog(), nullptr);
  EXPECT_EQ(doc.SearchDialog()->lastHit, 0x401u);
  EXPECT_EQ(doc.View().HexMode, 0u);
}

// The fixture's first instruction, "mov esi,00402000" at file offset 0x400,
// has its word relocated by the table's first entry (type 3, page offset 1).
TEST(Navigation, RelocationEntryVisitedAndRemoved) {
  LoadedFixture f;
  win::TDWin& doc = f.doc();
  SetContext(doc, 0x402, 0x402);
  const uint32_t entries = f.history().count();
  f.Command(CM_GOTORELOCATION);
  const uint32_t entry = doc.View().TopOffset;
  const std::vector<uint8_t> file = fileBytes(std::string(RYX_FIXTURE_DIR) + "/trace_checksum.exe");
  ASSERT_LT(entry + 2, file.size());
  EXPECT_EQ(file[entry], 0x01);
  EXPECT_EQ(file[entry + 1], 0x30);
  EXPECT_EQ(file[entry - 8] | file[entry - 7] << 8, 0x1000);  // the block's page
  ASSERT_EQ(f.history().count(), entries + 1);
  EXPECT_EQ(f.history().entry(entries).kind, kReturnGoto);
  EXPECT_EQ(f.history().entry(entries).fileOffset, 0x402u);

  // A byte no entry covers: nothing moves.
  SetContext(doc, 0x400, 0x400);
  f.Command(CM_GOTORELOCATION);
  EXPECT_EQ(doc.View().TopOffset, entry);
  f.Command(CM_REMOVERELOCATION);
  EXPECT_FALSE(doc.Document().FileChanged);

  // Removal turns the entry into a filler, undoably.
  SetContext(doc, 0x403, 0x400);
  f.Command(CM_REMOVERELOCATION);
  EXPECT_TRUE(doc.Document().FileChanged);
  {
    TBlockLock lock(doc.Document().block());
    EXPECT_EQ(lock.bytes()[entry + 1], 0x00);
    EXPECT_EQ(lock.bytes()[entry], 0x01);
  }
  ASSERT_NE(doc.Document().relocationMarks(), nullptr);
  EXPECT_EQ(doc.Document().relocationMarks()->isRelocated(0x1001), 0);
  f.Command(CM_UNDO);
  ASSERT_NE(doc.Document().relocationMarks(), nullptr);
  EXPECT_EQ(doc.Document().relocationMarks()->isRelocated(0x1001), 1);
}

}  // namespace
}  // namespace ryx::test

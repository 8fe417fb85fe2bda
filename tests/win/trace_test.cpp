// F8 and F5 in the window over the MinGW checksum fixture: the traced line
// moves and is painted, the listing shows the tracer's register values, a
// breakpoint stops the continuous trace.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "core/document/command_ids.h"
#include "listing_helpers.h"

namespace ryx::test {
namespace {

struct TracedFile {
  TracedFile() : h(dir) {
    h.start(std::string(RYX_FIXTURE_DIR) + "/trace_checksum.exe");
    // From the entry point, as the menu's entry command starts it.
    win::TDWin& doc = h.doc();
    TSettings entry;
    entry.Start_tracer_at_TLS_callback = 0;
    doc.Document().placeViewAfterLoad(entry);
    h.pump();
  }
  void Command(UINT id) {
    SendMessageW(h.frame(), WM_COMMAND, id, 0);
    h.pump();
  }
  TempDir dir;
  AppHarness h;
};

TEST(Trace, F8StepsAndTheListingShowsTheRegisters) {
  TracedFile f;
  win::TDWin& doc = f.h.doc();
  ASSERT_TRUE(doc.Document().loaded());
  ASSERT_EQ(doc.View().TracePosition, 0x400);
  Key(f.h, VK_F8);
  EXPECT_EQ(doc.View().TracePosition, 0x405);
  EXPECT_EQ(doc.Document().trace().regs().reg(6), 0x402000u);
  Key(f.h, VK_F8);
  Key(f.h, VK_F8);
  EXPECT_EQ(doc.View().TracePosition, 0x40C);
  PaintedRows(f.h);
  EXPECT_GE(doc.TraceLineY, 0) << "the traced line is painted";
  // With ESI pinned down, the listing's memory operand shows its value.
  auto operandShown = [&] {
    for (const std::string& row : PaintedRows(f.h))
      if (row.find("movzx") != std::string::npos && row.find("402000") != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(operandShown());
  doc.Document().trace().regs().known().fixed32 = 1 << 6;
  EXPECT_TRUE(operandShown());
}

TEST(Trace, F5StopsAtABreakpointAndRunsOnFromIt) {
  TracedFile f;
  win::TDWin& doc = f.h.doc();
  doc.Document().trace().regs().toggleBreakPoint(0x417);
  Key(f.h, VK_F5);
  EXPECT_EQ(doc.View().TracePosition, 0x417);
  EXPECT_EQ(doc.TraceRunning, 0u);
  EXPECT_GE(doc.TraceLineY, 0);
  // The run went on to the end: the checksum is stored and the file changed.
  Key(f.h, VK_F5);
  EXPECT_EQ(doc.View().TracePosition, 0x41C);
  EXPECT_EQ(doc.Document().trace().regs().reg(0), 0x6AF9E583u);
  EXPECT_TRUE(doc.Document().FileChanged);
}

TEST(Trace, NextInstructionScrollsBackToEipAndClearingDropsTheBreakpoints) {
  TracedFile f;
  win::TDWin& doc = f.h.doc();
  Key(f.h, VK_F8);
  // Scrolled past the traced line.
  doc.View().TopOffset = 0x600;
  doc.View().TracePosition = -1;
  f.Command(CM_SHOWNEXTINSTRUCTION);
  EXPECT_EQ(doc.View().TracePosition, 0x405);
  EXPECT_LE(doc.View().TopOffset, 0x405u);
  doc.Document().trace().regs().toggleBreakPoint(0x40C);
  f.Command(CM_CLEARBREAKPOINTS);
  EXPECT_TRUE(doc.Document().trace().regs().breakPoints().empty());
}

TEST(Trace, MenuItemsAndHints) {
  TracedFile f;
  HMENU bar = GetMenu(f.h.frame());
  const struct {
    UINT id;
    const wchar_t* text;
  } items[] = {{CM_TRACESTEP, L"单步跟踪\tF8"},        {CM_TRACERUN, L"连续跟踪\tF5"},
               {CM_SHOWNEXTINSTRUCTION, L"显示下一条指令\tSPACE"}, {CM_TRACERESET, L"跟踪复位"},
               {CM_TRACEENTRY, L"设置跟踪入口点"},      {CM_CLEARBREAKPOINTS, L"清除所有断点"},
               {CM_SETREGISTERS, L"设定寄存器\tF11"},  {CM_TRACEVIS, L"可视化代码跟踪\tF12"}};
  for (const auto& item : items) {
    wchar_t text[64] = L"";
    GetMenuStringW(bar, item.id, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), item.text) << item.id;
  }
  wchar_t hint[64] = L"";
  LoadStringW(GetModuleHandleW(nullptr), CM_SHOWNEXTINSTRUCTION, hint, 64);
  EXPECT_EQ(std::wstring(hint), L"滚动到EIP");
}

}  // namespace
}  // namespace ryx::test

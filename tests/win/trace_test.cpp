// F8 and F5 in the window over the MinGW checksum fixture: the traced line
// moves and is painted, the listing shows the tracer's register values, a
// breakpoint or Esc stops the continuous trace; F12 pictures the traced
// bytes; the reset and start commands; the history gadget goes back. A
// fault in a program with its own exception handler offers the handler.
#include <gtest/gtest.h>

#include <cstdio>

#include "app_harness.h"
#include "core/document/command_ids.h"
#include "listing_helpers.h"
#include "win/tracer/ret_combo_gadget.h"
#include "window_capture.h"

namespace ryx::test {
namespace {

struct TracedFile {
  explicit TracedFile(const char* fixture = "trace_checksum.exe") : h(dir) {
    h.start(std::string(RYX_FIXTURE_DIR) + "/" + fixture);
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
  EXPECT_GE(doc.Listing().TraceLineY(), 0) << "the traced line is painted";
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
  EXPECT_FALSE(doc.TraceRunning());
  EXPECT_GE(doc.Listing().TraceLineY(), 0);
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

// Without a trace point (here the traced line cleared by a double click) F8
// and F5 only say so, in a box with the system's caption.
TEST(Trace, WithoutATracePointStepsOnlySaySo) {
  TracedFile f;
  win::TDWin& doc = f.h.doc();
  doc.Document().toggleTraceLine(0x400);
  ASSERT_EQ(doc.View().TracePosition, -1);
  const uint32_t eip = doc.Document().trace().regs().eip;
  const std::string status = f.h.app().StatusBar->GetStatusText();
  for (WPARAM key : {VK_F8, VK_F5}) {
    f.h.prompts.messages.clear();
    Key(f.h, key);
    ASSERT_EQ(f.h.prompts.messages.size(), 1u) << key;
    EXPECT_EQ(f.h.prompts.messages[0].text, "没有指定的踪影点!");
    EXPECT_EQ(f.h.prompts.messages[0].caption, "") << "the default caption";
    EXPECT_EQ(doc.Document().trace().regs().eip, eip);
    EXPECT_EQ(doc.View().TracePosition, -1);
    EXPECT_EQ(f.h.app().StatusBar->GetStatusText(), status);
  }
}

// The status bar while F5 runs, as the exception question mid-run sees it.
TEST(Trace, F5ShowsHowToStopWhileItRuns) {
  struct StatusAtQuestion : PromptRecorder {
    explicit StatusAtQuestion(win::TDStatusBar& bar) : bar(bar) {}
    MsgAnswer message(const TMessage& m, void* owner) override {
      status.push_back(bar.GetStatusText());
      return PromptRecorder::message(m, owner);
    }
    win::TDStatusBar& bar;
    std::vector<std::string> status;
  };
  TracedFile f("seh_resume.exe");
  StatusAtQuestion seen(*f.h.app().StatusBar);
  seen.answers = {MsgAnswer::No};
  Key(f.h, VK_F5);
  ASSERT_EQ(seen.status.size(), 1u);
  EXPECT_EQ(seen.status[0], "按<ESC> 至取消追踪...");
  EXPECT_EQ(f.h.app().StatusBar->GetStatusText(), "不合法地址: 地址不在文件!") << "the result replaces it";
}

// A step scrolls to the traced line when the last paint did not list it, or
// listed it first or among its last three rows; anywhere else it stays.
TEST(Trace, AStepScrollsAtTheEdgesOnly) {
  TracedFile f;
  win::TDWin& doc = f.h.doc();
  constexpr uint32_t kNext = 0x405;  // where the first step goes
  // The top from which a paint lists kNext's code line at `row` (from the
  // bottom when negative).
  auto topListingAt = [&](int row) -> uint32_t {
    for (uint32_t top = 0x380; top <= kNext; ++top) {
      doc.View().TopOffset = top;
      PaintedRows(f.h);
      const TListingScreen& s = doc.Listing().Screen();
      const int wanted = row >= 0 ? row : int(s.RowCount) + row;
      if (wanted >= 0 && uint32_t(wanted) < s.RowCount && s.LineOffsets[wanted] == kNext &&
          s.Rows[wanted].kind == RowKind::Code)
        return top;
    }
    ADD_FAILURE() << "no top lists the line at row " << row;
    return kNext;
  };
  const struct {
    int row;
    bool scrolls;
  } cases[] = {{0, true}, {1, false}, {-4, false}, {-3, true}, {-1, true}};
  for (const auto& c : cases) {
    // The traced line's place shapes the lines before it: search from it.
    doc.Document().trace().startAtEntryPoint();
    doc.Document().followTrace();
    const uint32_t top = topListingAt(c.row);
    doc.View().TopOffset = top;
    PaintedRows(f.h);
    Key(f.h, VK_F8);
    ASSERT_EQ(doc.View().TracePosition, int32_t(kNext));
    EXPECT_EQ(doc.View().TopOffset != top, c.scrolls) << c.row;
    if (!c.scrolls) continue;
    PaintedRows(f.h);
    EXPECT_FALSE(doc.Listing().Screen().traceLineNeedsScroll(kNext, doc.View().TopOffset)) << c.row << ": scrolled to a row away from the edges";
  }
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

TEST(Trace, F12PicturesTheTracedLoopAndTogglesTheWindow) {
  TracedFile f;
  win::TDWin& doc = f.h.doc();
  Key(f.h, VK_F5);
  ASSERT_EQ(doc.View().TracePosition, 0x41C) << "the loop ran to the refused return";
  EXPECT_EQ(doc.TraceVisWindow(), nullptr) << "not created before F12";
  Key(f.h, VK_F12);
  ASSERT_NE(doc.TraceVisWindow(), nullptr);
  HWND vis = doc.TraceVisWindow()->GetHandle();
  ASSERT_TRUE(IsWindowVisible(vis));
  wchar_t title[64] = L"";
  GetWindowTextW(vis, title, 64);
  EXPECT_EQ(std::wstring(title), L"追踪可视化 - <TAB> 键可开关下列的模式");

  const uint32_t size = doc.Document().fileSize();
  const Capture c = CaptureClient(vis);
  ASSERT_EQ(c.width, 320);
  ASSERT_GE(c.height, int((size + 319) / 320));
  const uint32_t data = doc.Document().image().rvaToOffset(0x2000, false);
  const struct {
    uint32_t offset;
    uint32_t colour;
  } bytes[] = {
      {0x400, 0x423F5D},     // executed once
      {0x40C, 0x423FFF},     // the loop: executions saturated
      {0x41C, 0x000000},     // the refused return: untouched
      {data, 0x427F42},      // read once
      {data + 32, 0x5D3F42}, // the stored checksum: written once
  };
  for (const auto& b : bytes) EXPECT_EQ(c.at(int(b.offset % 320), int(b.offset / 320)), b.colour) << std::hex << b.offset;
  if (size % 320) {
    EXPECT_EQ(c.at(319, int(size / 320)), 0xFFFFFFu) << "the filler after the file";
  }

  Key(f.h, VK_F12);
  EXPECT_FALSE(IsWindowVisible(vis)) << "F12 hides it again";
  Key(f.h, VK_F12);
  EXPECT_TRUE(IsWindowVisible(vis));
  SendMessageW(vis, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(vis)) << "closing only hides";
  EXPECT_FALSE(IsWindowVisible(vis));
}

TEST(Trace, EscStopsTheContinuousTrace) {
  TracedFile f;
  win::TDWin& doc = f.h.doc();
  const uint8_t jumpToItself[] = {0xEB, 0xFE};
  ASSERT_TRUE(doc.Document().ChangeMemory(0x400, jumpToItself, 2));
  f.h.app().SetStatus("x");
  PostMessageW(doc.GetHandle(), WM_KEYDOWN, VK_F5, 0);
  PostMessageW(doc.GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  f.h.pump();
  EXPECT_FALSE(doc.TraceRunning());
  EXPECT_EQ(doc.View().TracePosition, 0x400);
  EXPECT_EQ(doc.Document().trace().history().count(), 64u) << "it ran: every jump left an entry";
  EXPECT_EQ(f.h.app().StatusBar->GetStatusText(), "") << "Esc clears the status text";
}

TEST(Trace, ResetAndStartPoints) {
  TracedFile f;
  win::TDWin& doc = f.h.doc();
  Key(f.h, VK_F8);
  Key(f.h, VK_F12);
  ASSERT_NE(doc.TraceVisWindow(), nullptr);
  f.Command(CM_TRACERESET);
  // The settings start at the first TLS callback.
  const TImageInfo& image = doc.Document().image();
  EXPECT_EQ(uint32_t(doc.View().TracePosition), image.tlsCallbackOffsets[0]);
  EXPECT_EQ(doc.TraceVisWindow(), nullptr) << "the old picture went with the old record";
  EXPECT_EQ(doc.Document().trace().simpleByteState(0x400), 0);

  f.Command(CM_TRACEENTRY);
  EXPECT_EQ(doc.View().TracePosition, 0x400);
  Key(f.h, VK_F8);
  f.Command(CM_TLSCALLBACK1);
  EXPECT_EQ(uint32_t(doc.View().TracePosition), image.tlsCallbackOffsets[0]);
  EXPECT_EQ(doc.Document().trace().simpleByteState(0x400), 4) << "start points keep the record";

  // "More" is greyed below five callbacks: it does nothing.
  f.Command(CM_TLSMORE);
  EXPECT_TRUE(f.h.prompts.messages.empty());
}

TEST(Trace, TheHistoryGadgetGoesBackByItsTextAndItsList) {
  TracedFile f;
  win::TDWin& doc = f.h.doc();
  win::TRetComboGadget& gadget = *f.h.app().ReturnCombo;
  const TReturnManager& history = doc.Document().trace().history();
  auto click = [&](int x) {
    const RECT& b = gadget.GetBounds();
    const LPARAM at = MAKELPARAM(b.left + x, b.top + 10);
    SendMessageW(gadget.Window->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(gadget.Window->GetHandle(), WM_LBUTTONUP, 0, at);
    f.h.pump();
  };
  click(20);
  EXPECT_EQ(gadget.List(), nullptr) << "an empty history does nothing";

  // The three set-up steps and two rounds of the loop, whose jump back adds
  // an entry each.
  for (int i = 0; i < 13; ++i) Key(f.h, VK_F8);
  ASSERT_EQ(history.count(), 2u);
  const uint32_t newest = history.entry(1).fileOffset, older = history.entry(0).fileOffset;
  doc.View().TopOffset = 0;
  click(20);
  EXPECT_EQ(history.count(), 1u);
  EXPECT_EQ(doc.View().TopOffset, newest);

  for (int i = 0; i < 10; ++i) Key(f.h, VK_F8);
  ASSERT_EQ(history.count(), 3u);
  EXPECT_EQ(older, 0x415u) << "a taken jump records its own position";
  click(190);
  ASSERT_NE(gadget.List(), nullptr);
  HWND list = gadget.List()->GetHandle();
  ASSERT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
  SendMessageW(list, LB_SETCURSEL, 2, 0);
  SendMessageW(list, WM_LBUTTONUP, 0, 0);
  f.h.pump();
  EXPECT_EQ(history.count(), 0u) << "the oldest chosen: it and all newer ones go";
  EXPECT_EQ(doc.View().TopOffset, older);
}

TEST(Trace, RyxTraceOnWindowsComputesTheWindowsChecksum) {
  TracedFile f;
  Key(f.h, VK_F5);
  const TFixedRegs& regs = f.h.doc().Document().trace().regs();
  char eax[16];
  std::snprintf(eax, sizeof eax, "eax=%08X", regs.reg(0));
  const std::vector<std::string> lines =
      RyxLines("trace \"" + std::string(RYX_FIXTURE_DIR) + "/trace_checksum.exe\" --entry --steps 1000");
  // Set-up, 32 rounds of five, the store, the return that ends the emulated
  // program, the message.
  ASSERT_EQ(lines.size(), 166u) << (lines.empty() ? "" : lines[0]);
  EXPECT_NE(lines[163].find(eax), std::string::npos) << lines[163];
  EXPECT_EQ(lines[163].substr(0, 12), "00401017  0 ");
  EXPECT_EQ(lines[164].substr(0, 13), "0040101C  13 ");
}

// The handler fixture's first fault (a write at file offset 0x41D) with its
// own handler registered at fs:[0]: F5 stops there and offers the handler;
// Yes stops the run at the handler's first instruction; F5 runs through the
// handler to the next fault; F8 asks in its own words.
TEST(Trace, FaultsOfferTheProgramsExceptionHandler) {
  TracedFile f("seh_resume.exe");
  win::TDWin& doc = f.h.doc();
  f.h.prompts.answers = {MsgAnswer::No};
  Key(f.h, VK_F5);
  EXPECT_EQ(doc.View().TracePosition, 0x41D);
  ASSERT_EQ(f.h.prompts.messages.size(), 1u);
  EXPECT_EQ(f.h.prompts.messages[0].text, "执行和追踪异常处理程序?\n(跟踪将停止在处理程序的开始)");
  EXPECT_EQ(f.h.prompts.messages[0].caption, "不合法地址: 地址不在文件!");

  f.h.prompts.answers = {MsgAnswer::Yes};
  Key(f.h, VK_F5);
  EXPECT_EQ(doc.View().TracePosition, 0x460);
  EXPECT_FALSE(doc.TraceRunning());
  f.h.prompts.answers = {MsgAnswer::No};
  Key(f.h, VK_F5);
  EXPECT_EQ(doc.View().TracePosition, 0x428) << "resumed past the write, stopped at the division";
  EXPECT_EQ(doc.Document().trace().regs().reg(3), 0x11111111u);

  f.h.prompts.messages.clear();
  f.h.prompts.answers = {MsgAnswer::Yes};
  Key(f.h, VK_F8);
  ASSERT_EQ(f.h.prompts.messages.size(), 1u);
  EXPECT_EQ(f.h.prompts.messages[0].text, "执行和追踪异常处理程序?");
  EXPECT_EQ(f.h.prompts.messages[0].caption, "除法错误!");
  EXPECT_EQ(doc.View().TracePosition, 0x460);
}

}  // namespace
}  // namespace ryx::test

/*
 * Checks the status bar of an application started without a file. The areas covered are its gadget
 * order, how a hint covers the status text, the length limit on status text, menu hints and the
 * formats of the offset, value and size fields. It also checks the gauges and the value field that
 * are inserted and removed, and changes made on worker threads. The StatusBar fixture starts the
 * harness in SetUp, and gadgets() and shownText() read the bar's current order and shown text.
 * Gauge and button changes made on a worker are checked only after pump() has run the window
 * thread's queue.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app_harness.h"
#include "win/shell/globals.h"

namespace ryx::test {
namespace {

class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override { h.start(); }
  // The status bar's gadgets, left to right.
  std::vector<win::TGadget*> gadgets() { return h.app().StatusBar->Gadgets(); }
  std::string shownText() { return h.app().StatusBar->Message()->GetText(); }

  // dir is declared before h, so it is constructed first; h's initializer takes it.
  TempDir dir;
  AppHarness h{dir};
};

TEST_F(StatusBar, StartsWithTextOffsetAndSize) {
  win::TDApp& a = h.app();
  EXPECT_EQ(gadgets(), (std::vector<win::TGadget*>{a.StatusBar->Message(), a.OffsetGadget, a.SizeGadget}));
  EXPECT_EQ(shownText(), "");
}

// While a hint shows, a status set on another thread is kept but not shown. Clearing the hint with
// nullptr brings it back; an empty hint shows nothing over it, and SetStatus(nullptr) clears it.
TEST_F(StatusBar, HintCoversTheStatusTextWithoutLosingIt) {
  win::TDStatusBar& bar = *h.app().StatusBar;
  h.app().SetStatus("扫描...");
  EXPECT_EQ(shownText(), "扫描...");
  bar.SetHintText("打开文件进行反汇编");
  EXPECT_EQ(shownText(), "打开文件进行反汇编");
  // A worker's status text while the hint shows.
  std::thread([&] { h.app().SetStatus("发现 3 导入表"); }).join();
  EXPECT_EQ(shownText(), "打开文件进行反汇编");
  EXPECT_TRUE(bar.HintShown());
  bar.SetHintText(nullptr);
  EXPECT_EQ(shownText(), "发现 3 导入表");
  EXPECT_FALSE(bar.HintShown());
  bar.SetHintText("");
  EXPECT_EQ(shownText(), "发现 3 导入表");
  h.app().SetStatus(nullptr);
  EXPECT_EQ(shownText(), "");
}

// The 258 'a's leave room for one more byte. The first 字 does not fit whole, so it and what
// follows are dropped rather than split.
TEST_F(StatusBar, StatusTextKeepsAtMost259BytesOfWholeCharacters) {
  std::string longText(258, 'a');
  longText += "字字";
  h.app().SetStatus(longText.c_str());
  EXPECT_EQ(h.app().StatusBar->GetStatusText(), std::string(258, 'a'));
}

// Selecting item 100 in the File menu shows its hint. The 0xFFFF flags with a null menu mean the
// menu closed, which restores the status text.
TEST_F(StatusBar, MenuSelectionShowsTheCommandsHint) {
  HMENU bar = GetMenu(h.frame());
  HMENU file = GetSubMenu(bar, 0);
  h.app().SetStatus("状态");
  SendMessageW(h.frame(), WM_MENUSELECT, MAKEWPARAM(100, MF_STRING), reinterpret_cast<LPARAM>(file));
  EXPECT_EQ(shownText(), "打开文件进行反汇编");
  SendMessageW(h.frame(), WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(shownText(), "状态");
}

// An offset shows as 8 hex digits and 0xFFFFFFFF blanks the field. A value with second argument 0
// shows hex and its signed reading, and 1 blanks it.
TEST_F(StatusBar, FieldTexts) {
  win::TDApp& a = h.app();
  a.SetOffsetText(0x401000);
  EXPECT_EQ(a.OffsetGadget->GetText(), "00401000");
  a.SetOffsetText(0xFFFFFFFF);
  EXPECT_EQ(a.OffsetGadget->GetText(), "");
  a.SetValueText(0xFFFFFFFE, 0);
  EXPECT_EQ(a.ValueGadget->GetText(), "0xFFFFFFFE = -2");
  a.SetValueText(7, 1);
  EXPECT_EQ(a.ValueGadget->GetText(), "");
  a.SetSizeText(0);
  EXPECT_EQ(a.SizeGadget->GetText(), "0 字节");
}

// The gauges go right after the message gadget; a repeated show inserts nothing more, and hiding
// them removes both.
TEST_F(StatusBar, GaugesAreInsertedOnceBehindTheText) {
  win::TDApp& a = h.app();
  a.ShowScanGauges(0);  // nothing shown yet: nothing happens
  EXPECT_EQ(gadgets().size(), 3u);
  a.ShowScanGauges(1);
  a.ShowScanGauges(1);
  EXPECT_EQ(gadgets(), (std::vector<win::TGadget*>{a.StatusBar->Message(), a.ScanGauge, a.SectionGauge,
                                                   a.OffsetGadget, a.SizeGadget}));
  EXPECT_TRUE(h.app().ScanGaugesShown());
  a.ShowScanGauges(0);
  EXPECT_EQ(gadgets().size(), 3u);
  EXPECT_FALSE(h.app().ScanGaugesShown());
}

// The value field is inserted once, between the message and the offset, and hiding it leaves the
// three fields from the start.
TEST_F(StatusBar, ValueFieldStandsBeforeTheOffset) {
  win::TDApp& a = h.app();
  a.ShowValueGadget(1);
  a.ShowValueGadget(1);
  EXPECT_EQ(gadgets(), (std::vector<win::TGadget*>{a.StatusBar->Message(), a.ValueGadget, a.OffsetGadget,
                                                   a.SizeGadget}));
  a.ShowValueGadget(0);
  EXPECT_EQ(gadgets().size(), 3u);
}

// All four calls come from another thread. After join and pump the gauges are in and hold 500 and
// 42, and mode 2 puts the hex button down.
TEST_F(StatusBar, WorkerThreadsHandTheirChangesToTheWindowThread) {
  win::TDApp& a = h.app();
  std::thread worker([&] {
    a.ShowScanGauges(1);
    a.SetScanProgress(500, 42);
    a.SetSectionProgress(1000, 0);
    a.SetModeButton(2);
  });
  worker.join();
  h.pump();
  EXPECT_EQ(gadgets().size(), 5u);
  EXPECT_EQ(a.ScanGauge->GetValue(), 500u);
  EXPECT_EQ(a.ScanGauge->GetLabel(), 42u);
  EXPECT_EQ(a.SectionGauge->GetValue(), 1000u);
  EXPECT_EQ(a.HexButton->GetButtonState(), win::TButtonState::Down);
  EXPECT_EQ(a.Mode32Button->GetButtonState(), win::TButtonState::Up);
}

// The cases fit split = 5 + min(value, 1000) × (width - 10) / 1000, rounded down. With width 110:
// 500 gives 55, 1 gives 5 and 5000 gives 105; a width of 10 leaves no room, so 700 gives 5.
TEST(Gauge, SplitsTheBarByPerMille) {
  struct Case { int width; uint32_t value; int split; };
  const Case cases[] = {{110, 0, 5}, {110, 1000, 105}, {110, 500, 55}, {110, 1, 5}, {110, 5000, 105}, {10, 700, 5}};
  for (const Case& c : cases) EXPECT_EQ(win::TGaugeGadget::SplitX(c.width, c.value), c.split) << c.value;
}

// The gauge is painted into a memory bitmap and sampled on the inner rect's middle row. At 500, a
// pixel 10 in from the left is green and one 10 in from the right is not.
TEST(Gauge, PaintsGreenUpToTheValue) {
  win::TGaugeGadget gauge(0, 100);
  gauge.SetBounds({0, 0, 116, 22});
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 116, 22);
  SelectObject(dc, bmp);
  RECT inner = gauge.GetInnerRect();
  int mid = (inner.top + inner.bottom) / 2;
  struct Case { uint32_t value; int x; bool green; };
  const Case cases[] = {{0, inner.left + 6, false}, {1000, inner.right - 6, true}, {500, inner.left + 10, true},
                        {500, inner.right - 10, false}};
  for (const Case& c : cases) {
    gauge.Set(c.value, 0);
    gauge.Paint(dc);
    EXPECT_EQ(GetPixel(dc, c.x, mid) == RGB(0, 255, 0), c.green) << c.value << " at " << c.x;
  }
  // The DC goes before the bitmap, since a bitmap still selected into a DC cannot be deleted.
  DeleteDC(dc);
  DeleteObject(bmp);
  ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace ryx::test

/*
 * Checks that the rows the listing window paints are the rows "ryx list" prints for the same view.
 * A Wine DLL, a DOS program and a raw file are each walked through code, hex, offset, string and
 * relocation views and through the scrolling keys. Further tests pin down the layout after a load.
 * They cover the entry-point marker on the first row, the traced line highlighted across the
 * window, the hot spots on painted rows, the line offsets past the end of the file, and a line
 * table that follows the window's height.
 */
#include <gtest/gtest.h>

#include "core/document/command_ids.h"
#include "core/settings/settings.h"
#include "listing_helpers.h"
#include "pe_builder.h"
#include "window_capture.h"

namespace ryx::test {
namespace {

// One step of a walk through the views: buttons clicked, then keys pressed.
struct ViewStep {
  const char* name;
  // Members of TDApp are named rather than stored as pointers, so one list of steps can be
  // resolved against the app of each harness it runs in.
  std::vector<win::TButtonGadget* win::TDApp::*> buttons;
  std::vector<WPARAM> keys;
};

using App = win::TDApp;

// After every step the painted rows are the rows ryx list prints for the view.
void ExpectPaintedRowsAsListed(const std::string& file, const std::vector<ViewStep>& steps) {
  // Each call gets a fresh settings folder and harness, so no view state carries over from one
  // file to the next.
  TempDir dir;
  AppHarness h(dir);
  h.start(file);
  ASSERT_TRUE(h.waitForScan());
  for (const ViewStep& step : steps) {
    SCOPED_TRACE(step.name);
    // Steps build on each other: each one starts from the view the previous step left, with its
    // buttons clicked before its keys.
    for (auto button : step.buttons) Click(h, h.app().*button);
    for (WPARAM key : step.keys) Key(h, key);
    std::vector<std::string> painted = PaintedRows(h);
    ASSERT_GT(painted.size(), 0u);
    // The options are read from the window after the step, so ryx is asked for exactly the range,
    // mode and width that were painted.
    EXPECT_EQ(painted, RyxList(file, ListOptionsOf(h.doc())));
  }
}

TEST(ListingPaint, RowsOfARealDllAreTheRowsRyxListPrintsInEveryView) {
  TempDir files;
  const std::string file = files.write("kernel32.dll", wineDll("kernel32.dll"));
  ExpectPaintedRowsAsListed(file, {
      {"after the load: entry point, 32-bit code, memory addresses", {}, {}},
      {"16-bit code", {&App::Mode16Button}, {}},
      {"hex dump", {&App::HexButton}, {}},
      {"hex dump with file offsets", {&App::RawOffsetsButton}, {}},
      {"32-bit code with file offsets", {&App::Mode32Button}, {}},
      {"automatic strings at memory addresses", {&App::VirtualOffsetsButton, &App::AutoStringsButton}, {}},
      {"relocation marks", {&App::AutoStringsButton, &App::RelocMarksButton}, {}},
      {"scrolled by pages and re-synchronised", {&App::RelocMarksButton}, {VK_NEXT, VK_NEXT, VK_RIGHT, VK_NEXT}},
      {"scrolled back up", {}, {VK_PRIOR, VK_UP}},
      {"from the top", {}, {VK_HOME}},
      {"at the last byte", {}, {VK_END}},
      {"hex dump at the end", {&App::HexButton}, {VK_END}},
  });
}

TEST(ListingPaint, RowsOfDosAndRawFilesAreTheRowsRyxListPrints) {
  TempDir files;
  PeBuilder dos(0x300);
  dos.dos(4, 0x10, 0);
  // Bytes from 0x40 on get a varied pattern so the code and hex views are not uniform. The text at
  // 0x80 gives the strings view something to find.
  for (size_t i = 0x40; i < 0x300; ++i) dos.u8(i, uint8_t(i * 7));
  dos.text(0x80, "Hello World, this is text");
  std::vector<uint8_t> raw(0x200);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 13 + 1);
  // The same three steps run on both files, each in its own harness.
  const std::vector<ViewStep> steps = {
      {"after the load: 16-bit code, file offsets", {}, {}},
      {"32-bit code with strings", {&App::Mode32Button, &App::AutoStringsButton}, {}},
      {"hex dump", {&App::HexButton}, {VK_DOWN}},
  };
  ExpectPaintedRowsAsListed(files.write("dos.exe", dos.bytes), steps);
  ExpectPaintedRowsAsListed(files.write("raw.bin", raw), steps);
}

TEST(ListingPaint, DosMemoryAddressesCountFromTheLoadModule) {
  TempDir dir;
  PeBuilder dos(0x100);
  dos.dos(4, 0x10, 0);  // a 0x40-byte header; the entry point is at file offset 0x50
  AppHarness h(dir);
  h.start(dir.write("dos.exe", dos.bytes));
  Click(h, h.app().VirtualOffsetsButton);
  const std::vector<std::string> rows = PaintedRows(h);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], " --- 程序入口点---");
  // With memory addresses, the entry point at file offset 0x50 shows as 0x50 - 0x40 = 0x10,
  // counted from just after the header.
  EXPECT_EQ(rows[1].substr(0, 9), ":00000010");
  EXPECT_EQ(h.doc().Listing().Screen().Rows[1].offset, 0x50u);
}

TEST(ListingPaint, EntryPointMarkerAndTracedLineAfterTheLoad) {
  LoadedDll dll("kernel32.dll");
  AppHarness& h = dll.h;
  // A fixed frame size gives the captured picture a known layout.
  SetWindowPos(h.frame(), nullptr, 0, 0, 800, 500, SWP_NOZORDER);
  h.pump();
  const std::vector<std::string> rows = PaintedRows(h);
  win::TDWin& doc = h.doc();
  ASSERT_GE(rows.size(), 2u);
  // The entry point is on the first row: its marker has no empty row above.
  EXPECT_EQ(rows[0], " --- 程序入口点---");
  EXPECT_EQ(doc.Listing().Screen().Rows[0].kind, RowKind::EntryMarker);
  EXPECT_EQ(uint32_t(doc.View().TracePosition), doc.Document().image().entryOffset);
  EXPECT_EQ(doc.View().TopOffset, doc.Document().image().entryOffset);
  EXPECT_EQ(doc.Listing().Screen().LineOffsets[0], doc.View().TopOffset);
  // The marker row and the first code line share the entry offset, so slots 0 and 1 both hold
  // TopOffset.
  EXPECT_EQ(doc.Listing().Screen().LineOffsets[1], doc.View().TopOffset);
  // The traced line is the code line on row 1, one line height down, just below the marker.
  EXPECT_EQ(doc.Listing().TraceLineY(), doc.Listing().LineHeight());
  EXPECT_EQ(doc.Listing().Screen().PaintWidth, uint32_t(doc.Listing().ClientWidth()));
  // The line table holds one slot more than the whole lines of the client height, so 480 pixels at
  // 16-pixel lines gives 31.
  EXPECT_EQ(doc.Listing().Screen().LineSlots, uint32_t(doc.Listing().ClientHeight() / doc.Listing().LineHeight() + 1));

  // The traced line stands on the highlight colour across the window.
  Capture shot = CaptureFrame(h.frame());
  RECT r;
  GetWindowRect(doc.GetHandle(), &r);
  // Passing two points converts both corners of the listing's screen rectangle into frame
  // coordinates, the coordinates the capture uses.
  MapWindowPoints(nullptr, h.frame(), reinterpret_cast<POINT*>(&r), 2);
  const int traceY = r.top + doc.Listing().TraceLineY() + doc.Listing().LineHeight() / 2;
  const int rightEdge = r.left + doc.Listing().ClientWidth() - 3;
  const TColors& colors = h.app().Settings().colors;
  EXPECT_EQ(shot.at(rightEdge, traceY), PixelOf(colors.Hilight));
  // The row below the traced line is background, so the highlight covers only its one row.
  EXPECT_EQ(shot.at(rightEdge, traceY + doc.Listing().LineHeight()), PixelOf(colors.Background));
  // The marker row is drawn in the end-line colour.
  size_t marker = 0;
  for (int x = r.left; x < rightEdge; ++x)
    for (int y = r.top; y < r.top + doc.Listing().LineHeight(); ++y) marker += shot.at(x, y) == PixelOf(colors.Endlines);
  EXPECT_GT(marker, 20u);

  // Calls and jumps of the painted code lines are click targets on their rows.
  ASSERT_GT(doc.Listing().Screen().HotSpotCount, 0u);
  for (uint32_t i = 0; i < doc.Listing().Screen().HotSpotCount; ++i) {
    const HotSpot& spot = doc.Listing().Screen().HotSpots[i];
    // Each hot spot starts on a row boundary within the painted rows, and its target lies inside
    // the file.
    EXPECT_EQ(spot.y % doc.Listing().LineHeight(), 0);
    EXPECT_LT(uint32_t(spot.y / doc.Listing().LineHeight()), doc.Listing().Screen().RowCount);
    EXPECT_LT(spot.target, doc.View().FileSize);
  }
}

TEST(ListingPaint, RowsBelowTheEndOfTheFileCarryTheEnd) {
  TempDir dir;
  // Each NOP is a one-byte line, so the 20 painted rows sit at offsets 0 through 19, and row 19
  // shows offset 0x13.
  const std::string file = dir.write("nops.bin", std::vector<uint8_t>(20, 0x90));
  AppHarness h(dir);
  h.start(file);
  const std::vector<std::string> rows = PaintedRows(h);
  const TListingScreen& s = h.doc().Listing().Screen();
  ASSERT_EQ(rows.size(), 20u);
  ASSERT_GT(s.LineSlots, 21u);
  EXPECT_EQ(rows[19].substr(0, 12), " 00000013 90");
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(s.LineOffsets[i], i);
  // Every slot past the last line holds 20, the offset just past the file's last byte.
  for (uint32_t i = 20; i < s.LineSlots; ++i) EXPECT_EQ(s.LineOffsets[i], 20u) << i;
}

TEST(ListingPaint, ResizingSizesTheLineTable) {
  TempDir dir;
  const std::string file = dir.write("nops.bin", std::vector<uint8_t>(0x400, 0x90));
  AppHarness h(dir);
  h.start(file);
  for (int height : {300, 640, 90}) {
    SetWindowPos(h.frame(), nullptr, 0, 0, 700, height, SWP_NOZORDER);
    h.pump();
    win::TDWin& doc = h.doc();
    RECT client;
    GetClientRect(doc.GetHandle(), &client);
    EXPECT_EQ(doc.Listing().ClientHeight(), client.bottom);
    EXPECT_EQ(doc.Listing().Screen().LineSlots, uint32_t(client.bottom / doc.Listing().LineHeight() + 1));
    // A window tall enough to fill with lines paints one row fewer than it has line slots.
    EXPECT_EQ(PaintedRows(h).size(), doc.Listing().Screen().LineSlots - 1);
  }
}

}  // namespace
}  // namespace ryx::test

// The reference scan in the window: started by every load, reported in the
// status bar as "ryx refs" reports it, shown in the listing as "ryx list"
// prints it, restarted by Rescan and stopped by another load.
#include <gtest/gtest.h>

#include <cstring>

#include "core/document/command_ids.h"
#include "listing_helpers.h"
#include "win/shell/globals.h"
#include "win/shell/status_bar.h"

namespace ryx::test {
namespace {

std::string SummaryOf(const std::string& file) {
  const std::vector<std::string> lines = RyxLines("refs \"" + file + "\"");
  return lines.empty() ? std::string() : lines[0];
}

void Rescan(AppHarness& h) { SendMessageW(h.doc().GetHandle(), WM_COMMAND, CM_RESCAN, 0); }

// The first line that a jump or call leads to, shown from the top.
void ShowFirstReferencedLine(AppHarness& h) {
  auto jc = h.doc().Document().refTables().JCRefs();
  ASSERT_TRUE(jc && jc->count() > 0);
  h.doc().View().TopOffset = jc->at(0).target;
}

TEST(ReferenceScan, ALoadEndsWithTheSummaryAndTheReferencesInTheListing) {
  LoadedDll dll("kernel32.dll");
  AppHarness& h = dll.h;
  EXPECT_EQ(h.app().StatusBar->GetStatusText(), SummaryOf(dll.file));
  EXPECT_FALSE(h.app().ScanGaugesShown());
  EXPECT_TRUE(h.prompts.messages.empty());
  // Every exported function has its name.
  EXPECT_EQ(h.doc().Document().names().count(), RyxLines("exports \"" + dll.file + "\"").size());

  ShowFirstReferencedLine(h);
  const std::vector<std::string> rows = PaintedRows(h);
  EXPECT_EQ(rows, RyxList(dll.file, ListOptionsOf(h.doc())));
  ASSERT_GT(rows.size(), 1u);
  EXPECT_EQ(rows[0].rfind("---> 有效参考来自", 0), 0u) << rows[0];
}

TEST(ReferenceScan, WithoutTheScanTheListingShowsNamesOnly) {
  LoadedDll dll("kernel32.dll", true);
  AppHarness& h = dll.h;
  EXPECT_EQ(h.app().StatusBar->GetStatusText(), "");
  EXPECT_EQ(h.doc().Document().refTables().JCRefs()->count(), 0u);
  EXPECT_EQ(PaintedRows(h), RyxList(dll.file, ListOptionsOf(h.doc()) + " --no-scan"));

  // Rescan runs it on demand.
  Rescan(h);
  ASSERT_TRUE(h.waitForScan());
  EXPECT_EQ(h.app().StatusBar->GetStatusText(), SummaryOf(dll.file));
  EXPECT_GT(h.doc().Document().refTables().JCRefs()->count(), 0u);
}

TEST(ReferenceScan, RescansAndAnotherLoadWhileScanningLeaveOnlyTheNewTables) {
  TempDir dir;
  const std::string first = dir.write("shell32.dll", wineDll("shell32.dll"));
  const std::string second = dir.write("user32.dll", wineDll("user32.dll"));
  AppHarness h(dir);
  h.start(first);
  for (int i = 0; i < 3; ++i) Rescan(h);
  h.doc().SetFileName(second.c_str());
  ASSERT_EQ(h.doc().LoadFile(1), 0u);
  Rescan(h);
  ASSERT_TRUE(h.waitForScan());
  EXPECT_TRUE(h.prompts.messages.empty());  // no scan failed to stop
  EXPECT_EQ(h.app().StatusBar->GetStatusText(), SummaryOf(second));
  EXPECT_EQ(h.doc().Document().block()->lockCount(), 0u);

  ShowFirstReferencedLine(h);
  EXPECT_EQ(PaintedRows(h), RyxList(second, ListOptionsOf(h.doc())));
}

// The scan reports into the status bar: the program must not go while the
// scan or what it queued for the bars can still reach them.
TEST(ReferenceScan, ClosingWhileScanning) {
  TempDir dir;
  const std::string file = dir.write("shell32.dll", wineDll("shell32.dll"));
  for (int i = 0; i < 3; ++i) {
    AppHarness h(dir);
    h.start(file);
    Rescan(h);
  }
}

// The imports dialog lists what the scan rebuilds: a rescan closes it.
TEST(ReferenceScan, RescanClosesTheImportsDialog) {
  LoadedDll dll("kernel32.dll");
  AppHarness& h = dll.h;
  SendMessageW(h.frame(), WM_COMMAND, CM_IMPORTS, 0);
  h.pump();
  ASSERT_NE(h.doc().ImportsDialog(), nullptr);
  Rescan(h);
  EXPECT_EQ(h.doc().ImportsDialog(), nullptr);
  ASSERT_TRUE(h.waitForScan());
}

// A byte change stops the scan of the load, which read the old bytes; the
// scan starts again, so the tables end complete. The byte written is the one
// already there: the references are those of the file.
TEST(ReferenceScan, AByteChangeDuringTheScanLeavesTheTablesComplete) {
  TempDir dir;
  const std::string file = dir.write("shell32.dll", wineDll("shell32.dll"));
  AppHarness h(dir);
  h.start(file);
  ASSERT_TRUE(h.doc().Document().scanRunning());
  uint8_t byte = 0;
  {
    TBlockLock lock(h.doc().Document().block());
    byte = lock.bytes()[0x400];
  }
  ASSERT_TRUE(h.doc().Document().ChangeMemory(0x400, &byte, 1));
  ASSERT_TRUE(h.waitForScan());
  EXPECT_TRUE(h.prompts.messages.empty());
  EXPECT_EQ(h.app().StatusBar->GetStatusText(), SummaryOf(file));
  ShowFirstReferencedLine(h);
  EXPECT_EQ(PaintedRows(h), RyxList(file, ListOptionsOf(h.doc())));
}

TEST(ReferenceScan, RescanWithoutAFileDoesNothing) {
  TempDir dir;
  AppHarness h(dir);
  h.start();
  Rescan(h);
  h.pump();
  EXPECT_FALSE(h.doc().Document().scanRunning());
  EXPECT_TRUE(h.prompts.messages.empty());
}

}  // namespace
}  // namespace ryx::test

// The "API 调用" window and the dump of the trace's memory over the MinGW
// program that calls the C runtime: a run lists its calls and its console
// output, Enter on a row leads the listing to the call site, a reset empties
// the log, and a dump opened on the thread block shows the trace's bytes.
#include <gtest/gtest.h>

#include <string>

#include "app_harness.h"
#include "core/document/command_ids.h"
#include "core/tracer/winapi/emulated_process.h"
#include "listing_helpers.h"
#include "win/ui/text_convert.h"

namespace ryx::test {
namespace {

struct EmulatedRun {
  EmulatedRun() : h(dir) {
    h.start(std::string(RYX_FIXTURE_DIR) + "/emulated_crt.exe");
    TSettings entry;
    entry.Start_tracer_at_TLS_callback = 0;
    h.doc().Document().placeViewAfterLoad(entry);
    h.pump();
  }
  void Command(UINT id) {
    SendMessageW(h.frame(), WM_COMMAND, id, 0);
    h.pump();
  }
  HWND Pane(int id) { return GetDlgItem(h.doc().ApiLogWin()->GetHandle(), id); }
  std::string Row(int i) {
    HWND list = Pane(win::TApiLogWin::kListId);
    std::wstring text(size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0)), L'\0');
    SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text.data()));
    return win::Utf8(text);
  }
  int Rows() { return int(SendMessageW(Pane(win::TApiLogWin::kListId), LB_GETCOUNT, 0, 0)); }
  std::string Console() {
    HWND edit = Pane(win::TApiLogWin::kConsoleId);
    std::wstring text(size_t(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(edit, text.data(), int(text.size()))));
    return win::Utf8(text);
  }
  TempDir dir;
  AppHarness h;
};

TEST(ApiLog, ARunListsItsCallsAndConsoleAndARowLeadsToItsCallSite) {
  EmulatedRun r;
  win::TDWin& doc = r.h.doc();
  wchar_t text[64] = L"";
  GetMenuStringW(GetMenu(r.h.frame()), CM_APILOG, text, 64, MF_BYCOMMAND);
  EXPECT_EQ(std::wstring(text), L"API 调用(&A)");

  r.Command(CM_APILOG);
  ASSERT_NE(doc.ApiLogWin(), nullptr);
  EXPECT_TRUE(doc.ApiLogWin()->Shown());
  EXPECT_EQ(r.Rows(), 0) << "nothing called yet";

  Key(r.h, VK_F5);
  const TEmulatedProcess* process = doc.Document().trace().regs().process();
  ASSERT_NE(process, nullptr);
  ASSERT_GE(process->log.size(), 10u);
  ASSERT_EQ(r.Rows(), int(process->log.size()));
  EXPECT_NE(r.Row(0).find("!_onexit("), std::string::npos) << r.Row(0);
  EXPECT_NE(r.Row(r.Rows() - 1).find("!ExitProcess("), std::string::npos) << r.Row(r.Rows() - 1);
  EXPECT_NE(r.Console().find("[traced|  -42|ff  |0000BEEF|z|  x|%] 36\r\nbye\r\n"), std::string::npos)
      << r.Console();

  // Enter on the third call moves the listing to the instruction that made it.
  const uint32_t site = process->log[2].site;
  const TImageInfo& image = doc.Document().image();
  HWND list = r.Pane(win::TApiLogWin::kListId);
  SendMessageW(list, LB_SETCURSEL, 2, 0);
  SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
  r.h.pump();
  EXPECT_EQ(doc.View().TopOffset, image.rvaToOffset(site - image.imageBase, true));

  // A reset starts a new process: the log and the console empty.
  r.Command(CM_TRACERESET);
  EXPECT_EQ(r.Rows(), 0);
  EXPECT_EQ(r.Console(), "");
}

TEST(ApiLog, WithTheSettingOffTheLogStaysEmpty) {
  EmulatedRun r;
  r.Command(CM_EMULATEAPI);
  ASSERT_EQ(r.h.app().Settings().Emulate_API, 0u);
  r.Command(CM_APILOG);
  Key(r.h, VK_F8);
  Key(r.h, VK_F8);
  EXPECT_EQ(r.Rows(), 0);
  EXPECT_EQ(r.Console(), "");
}

TEST(ApiLog, ADumpOfTheThreadBlockShowsTheTracesMemory) {
  EmulatedRun r;
  win::TDWin& doc = r.h.doc();
  const uint32_t self = TTraceMemory::kTebAddress + TTraceMemory::kTebSelf;
  doc.OpenDumpWindow(self, self, 1, 0, 0, true);
  r.h.pump();
  ASSERT_NE(doc.DumpWin(), nullptr);
  UpdateWindow(doc.DumpWin()->GetHandle());
  const TDumpPage& page = doc.DumpWin()->Page();
  ASSERT_FALSE(page.lines.empty());
  EXPECT_EQ(std::string(page.lines[0].text).substr(0, 20), ":7FFDE018  00E0 FD7F");
  EXPECT_TRUE(page.lines[0].marked);
}

}  // namespace
}  // namespace ryx::test

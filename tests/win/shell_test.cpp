/*
 * Checks pieces of the window shell: how optional system functions are bound and freed, and that
 * libraries load only from the system directory. It also covers the key filter's Ctrl tracking and
 * Esc, the greying of unhandled menu entries, the menu bar layout, and the About dialog's version
 * text.
 */
#include <gtest/gtest.h>

#include "app_harness.h"
#include "core/document/command_ids.h"
#include "win/prefs/about_dialog.h"
#include "win/shell/globals.h"
#include "win/shell/runtime_binding.h"
#include "win/ui/text_convert.h"

namespace ryx::test {
namespace {

TEST(RuntimeBinding, BindsUser32AndStaysSilentWithoutCtl3d) {
  // Records any message box that appears during binding; none is expected.
  PromptRecorder prompts;
  win::TRuntimeLibraries libs = win::BindRuntimeFunctions();
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_NE(libs.user32, nullptr);
  EXPECT_NE(win::pGetScrollInfo, nullptr);
  EXPECT_NE(win::pLoadImage, nullptr);
  // The Ctl3d pointer is bound exactly when that library is loaded, so both are null or both are
  // set.
  EXPECT_EQ(win::pCtl3dSubclassDlg != nullptr, libs.ctl3d != nullptr);
  win::FreeRuntimeLibraries(libs);
  // Freeing the libraries also clears the function pointers bound from them.
  EXPECT_EQ(win::pGetScrollInfo, nullptr);
}

// A library planted beside the program or in the current directory never
// loads in place of a system library.
TEST(RuntimeBinding, LoadsOnlyFromTheSystemDirectory) {
  TempDir dir;
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string programDir = program;
  // Keeps the program's path up to and including its last backslash, which leaves the directory.
  programDir.resize(programDir.find_last_of('\\') + 1);
  const std::string planted = programDir + "NOSUCH42.DLL";
  CopyFileA((std::string(RYX_WINE_DLL_DIR) + "\\version.dll").c_str(), planted.c_str(), FALSE);
  // Plants the same copy both beside the program and in the temporary directory, which then
  // becomes the current directory, so either location would satisfy a default search.
  CopyFileA((std::string(RYX_WINE_DLL_DIR) + "\\version.dll").c_str(), dir.file("NOSUCH42.DLL").c_str(), FALSE);
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(dir.path().c_str());
  HMODULE h = win::LoadSystemLibrary(L"NOSUCH42.DLL");
  // The current directory is restored and the planted copy removed before anything is checked, so
  // a failing check leaves neither behind.
  SetCurrentDirectoryA(previous);
  DeleteFileA(planted.c_str());
  EXPECT_EQ(h, nullptr);
  // A real system library still loads through the same call.
  EXPECT_NE(win::LoadSystemLibrary(L"USER32.DLL"), nullptr);
}

// Posts a key to the listing and lets the application's filter see it.
void Key(AppHarness& h, UINT msg, WPARAM key) {
  // Posting rather than sending routes the key through the message queue, where the application's
  // filter sees it during the pump.
  PostMessageW(h.doc().GetHandle(), msg, key, 0);
  h.pump();
}

TEST(KeyFilter, CtrlIsTrackedAndEscStopsOnlyARunningTrace) {
  TempDir dir;
  AppHarness h(dir);
  h.start();
  Key(h, WM_KEYDOWN, VK_CONTROL);
  EXPECT_TRUE(h.app().CtrlDown());
  Key(h, WM_KEYUP, VK_CONTROL);
  EXPECT_FALSE(h.app().CtrlDown());

  // No trace runs: Esc has nothing to stop (Trace.EscStopsTheContinuousTrace
  // presses it during a run).
  EXPECT_FALSE(h.doc().StopRunningTrace());
  Key(h, WM_KEYDOWN, VK_ESCAPE);
  EXPECT_FALSE(h.doc().TraceRunning());
}

TEST(Frame, CommandsWithoutHandlerAreGreyedWhenTheMenuOpens) {
  TempDir dir;
  AppHarness h(dir);
  h.start();
  HMENU file = GetSubMenu(GetMenu(h.frame()), 0);
  // Menu entries are greyed only when this message arrives, so it is sent by hand before states
  // are read.
  SendMessageW(h.frame(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  EXPECT_FALSE(GetMenuState(file, CM_OPEN, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(file, CM_EXIT, MF_BYCOMMAND) & MF_GRAYED);
  // An entry no window handles.
  constexpr UINT kUnhandled = 0x7FF0;
  HMENU trace = GetSubMenu(GetMenu(h.frame()), 4);
  ASSERT_TRUE(AppendMenuW(trace, MF_STRING, kUnhandled, L"unhandled"));
  // The position 4 matches the Trace menu's index in the menu bar.
  SendMessageW(h.frame(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(trace), 4);
  EXPECT_FALSE(GetMenuState(trace, CM_TRACESTEP, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(trace, CM_SETREGISTERS, MF_BYCOMMAND) & MF_GRAYED);
  // Only the appended entry, which no window handles, is greyed; the real Trace commands stay
  // enabled.
  EXPECT_TRUE(GetMenuState(trace, kUnhandled, MF_BYCOMMAND) & MF_GRAYED);
}

TEST(Frame, MenuBarLayout) {
  TempDir dir;
  AppHarness h(dir);
  h.start();
  HMENU bar = GetMenu(h.frame());
  ASSERT_EQ(GetMenuItemCount(bar), 7);
  wchar_t text[64];
  const char* const order[] = {"文件(&F)", "查看(&V)", "编辑(&E)", "转到(&G)", "跟踪(&T)", "搜索(&S)", "关于(&A)"};
  for (int i = 0; i < 7; ++i) {
    GetMenuStringW(bar, UINT(i), text, 64, MF_BYPOSITION);
    EXPECT_EQ(win::Utf8(text), order[i]) << i;
  }
  const struct {
    UINT id;
    const char* text;
  } projectItems[] = {{CM_LOADPROJECT, "加载项目"}, {CM_SAVEPROJECT, "保存项目"}, {CM_SAVEPROJECTAS, "项目另存为"}};
  for (const auto& item : projectItems) {
    GetMenuStringW(bar, item.id, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(win::Utf8(text), item.text) << item.id;
  }
  // The string table holds a command's text under the command's id.
  LoadStringW(GetModuleHandleW(nullptr), CM_SHOWRESSTRINGS, text, 64);
  EXPECT_EQ(win::Utf8(text), "显示资源中的字符串数据");
  GetMenuStringW(GetSubMenu(bar, 4), 5, text, 64, MF_BYPOSITION);
  EXPECT_EQ(win::Utf8(text), "设置跟踪TLS回调");
  // About is a plain command on the menu bar itself, not a popup.
  EXPECT_EQ(GetMenuItemID(bar, 6), UINT(CM_ABOUT));
}

TEST(AboutDialog, ShowsTheVersion) {
  win::TAboutDlg about(nullptr);
  // Created modeless so its controls can be read without a modal loop blocking the test.
  ASSERT_TRUE(about.CreateModeless());
  wchar_t text[64] = L"";
  GetDlgItemTextW(about.GetHandle(), IDC_ABOUT_VERSION, text, 64);
  EXPECT_STREQ(text, L"RYX-Dasm v2.35 ALPHA");
}

}  // namespace
}  // namespace ryx::test

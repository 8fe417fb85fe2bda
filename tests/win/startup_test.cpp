/*
 * Drives the application through an AppHarness from launch and checks the results. The cases are a
 * file named on the command line, a missing file, an empty start with and without the startup file
 * dialog, the open and exit commands, shell file drops and the close question for a changed file.
 * Each test writes its files into a TempDir, starts the harness, then reads back the frame title,
 * status gadgets, view state and the prompts the harness recorded. Answers to dialogs and message
 * boxes are set in h.prompts before the call that asks. After a sent command, pump() runs the
 * queued messages so that quit requests are seen.
 */
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>

#include "app_harness.h"
#include "core/document/command_ids.h"
#include "pe_builder.h"
#include "win/ui/text_convert.h"

namespace ryx::test {
namespace {

// With nothing loaded the title is this text alone; a loaded file appends "- [path]" after the
// trailing space.
const std::wstring kTitle = L"RYX-Dasm - 32/16-bit disassembler v2.35 ALPHA ";

TEST(Startup, FileOnTheCommandLineIsLoadedTitledAndSized) {
  TempDir dir;
  // standardImage() is a 2048-byte PE image, so the view should open in 32-bit mode with virtual
  // offsets and both offset buttons in step.
  std::string file = dir.write("small.exe", standardImage().bytes);
  AppHarness h(dir);
  h.start(file);
  EXPECT_EQ(h.title(), kTitle + L"- [" + win::WideFromAnsi(file) + L"]");
  EXPECT_EQ(h.app().SizeGadget->GetText(), "2048 字节");
  EXPECT_EQ(h.doc().View().FileSize, 2048u);
  EXPECT_TRUE(h.doc().Document().image().isPE);
  EXPECT_EQ(h.doc().View().Bits, 32u);
  EXPECT_EQ(h.doc().View().VirtualOffsets, 1u);
  EXPECT_EQ(h.app().VirtualOffsetsButton->GetButtonState(), win::TButtonState::Down);
  EXPECT_EQ(h.app().RawOffsetsButton->GetButtonState(), win::TButtonState::Up);
  EXPECT_TRUE(h.prompts.messages.empty());
  EXPECT_FALSE(h.app().QuitReceived);
}

// A one-byte file without a PE header falls back to 16-bit mode; its vertical scroll range ends at
// 0, which is FileSize - 1.
TEST(Startup, PlainFileLoadsIn16BitMode) {
  TempDir dir;
  std::string file = dir.write("one.bin", {0x90});
  AppHarness h(dir);
  h.start(file);
  EXPECT_EQ(h.doc().View().FileSize, 1u);
  EXPECT_EQ(h.doc().View().Bits, 16u);
  EXPECT_EQ(h.app().Mode16Button->GetButtonState(), win::TButtonState::Down);
  EXPECT_EQ(h.app().Mode32Button->GetButtonState(), win::TButtonState::Up);
  int lo = -1, hi = -1;
  GetScrollRange(h.doc().GetHandle(), SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 0);
}

// A failed load reports once, with the path as text and the reason as caption, owned by the
// document window; the frame stays open and nothing is loaded.
TEST(Startup, MissingFileIsReportedAndTheProgramKeepsRunning) {
  TempDir dir;
  std::string missing = dir.file("missing.exe");
  AppHarness h(dir);
  h.start(missing);
  ASSERT_EQ(h.prompts.messages.size(), 1u);
  const RecordedMessage& m = h.prompts.messages[0];
  EXPECT_EQ(m.text, missing);
  EXPECT_EQ(m.caption, "文件错误: 不能打开文件:");
  EXPECT_EQ(m.icon, MsgIcon::Exclamation);
  EXPECT_EQ(m.owner, h.doc().GetHandle());
  EXPECT_FALSE(h.app().QuitReceived);
  EXPECT_TRUE(IsWindow(h.frame()));
  EXPECT_EQ(h.doc().View().FileSize, 0u);
  EXPECT_FALSE(h.doc().Document().loaded());
}

// With this settings text an empty start asks for a file with three filters. The chosen .ryx file
// is taken as a project name, so FileSize stays 0.
TEST(Startup, EmptyStartOffersFilesAndProjects) {
  TempDir dir;
  std::string file = dir.write("chosen.ryx", {1, 2, 3});
  AppHarness h(dir, "[General]\nVersion=2350\n");
  h.prompts.fileAnswer = {true, file};
  h.start();
  ASSERT_EQ(h.prompts.fileDialogs.size(), 1u);
  EXPECT_EQ(h.prompts.fileDialogs[0].title, "打开文件反汇编或打开项目...");
  EXPECT_EQ(h.prompts.fileDialogs[0].filters.size(), 3u);
  // A project is not loaded as a file.
  EXPECT_EQ(h.doc().Document().ProjectFileName, file);
  EXPECT_EQ(h.doc().View().FileSize, 0u);
}

TEST(Startup, EmptyStartWithoutTheDialogSetting) {
  TempDir dir;
  AppHarness h(dir);
  h.start();
  EXPECT_TRUE(h.prompts.fileDialogs.empty());
  EXPECT_EQ(h.title(), kTitle);
}

// The open command's dialog has two filters; a choice that cannot be read ends the program with
// quit code 2 rather than 0.
TEST(OpenCommand, UnreadableChoiceEndsTheProgramWithCode2) {
  TempDir dir;
  AppHarness h(dir);
  h.start();
  h.prompts.fileAnswer = {true, dir.file("gone.exe")};
  SendMessageW(h.frame(), WM_COMMAND, CM_OPEN, 0);
  h.pump();
  ASSERT_EQ(h.prompts.fileDialogs.size(), 1u);
  EXPECT_EQ(h.prompts.fileDialogs[0].title, "打开文件进行反汇编...");
  EXPECT_EQ(h.prompts.fileDialogs[0].filters.size(), 2u);
  EXPECT_TRUE(h.app().QuitReceived);
  EXPECT_EQ(h.app().QuitCode, 2);
}

// No fileAnswer is set, so the dialog is cancelled and the 2048-byte file stays loaded.
TEST(OpenCommand, CancelKeepsTheLoadedFile) {
  TempDir dir;
  std::string file = dir.write("a.exe", standardImage().bytes);
  AppHarness h(dir);
  h.start(file);
  SendMessageW(h.frame(), WM_COMMAND, CM_OPEN, 0);
  h.pump();
  EXPECT_EQ(h.doc().View().FileSize, 2048u);
  EXPECT_FALSE(h.app().QuitReceived);
}

// A shell drop of one file, as the system hands it to the window.
HGLOBAL DropOf(const std::string& name) {
  // Layout: a DROPFILES header, then the ANSI name at offset pFiles, then two zero bytes, one
  // ending the name and one ending the list. GHND zero-fills the block, so those terminators come
  // from the allocation.
  HGLOBAL g = GlobalAlloc(GHND, sizeof(DROPFILES) + name.size() + 2);
  auto* df = static_cast<DROPFILES*>(GlobalLock(g));
  df->pFiles = sizeof(DROPFILES);
  df->fWide = FALSE;
  std::memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), name.c_str(), name.size());
  GlobalUnlock(g);
  return g;
}

// The first drop replaces the loaded file, and its size and title follow. A drop of a file that
// does not exist gives one message and no quit.
TEST(Drop, LoadsTheDroppedFileAndAFailureKeepsRunning) {
  TempDir dir;
  std::string first = dir.write("first.bin", {1, 2, 3, 4});
  std::string second = dir.write("second.bin", std::vector<uint8_t>(10, 0));
  AppHarness h(dir);
  h.start(first);
  SendMessageW(h.doc().GetHandle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(second)), 0);
  EXPECT_STREQ(h.doc().FileName(), second.c_str());
  EXPECT_EQ(h.app().SizeGadget->GetText(), "10 字节");
  EXPECT_EQ(h.title(), kTitle + L"- [" + win::WideFromAnsi(second) + L"]");

  SendMessageW(h.doc().GetHandle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(dir.file("none"))), 0);
  h.pump();
  EXPECT_EQ(h.prompts.messages.size(), 1u);
  EXPECT_FALSE(h.app().QuitReceived);
}

// A normal exit quits with code 0, unlike the code 2 of a failed open.
TEST(ExitCommand, ClosesTheMainWindowAndEndsTheLoop) {
  TempDir dir;
  AppHarness h(dir);
  h.start();
  SendMessageW(h.frame(), WM_COMMAND, CM_EXIT, 0);
  h.pump();
  EXPECT_TRUE(h.app().QuitReceived);
  EXPECT_EQ(h.app().QuitCode, 0);
}

// Answers are used in order: Cancel makes CanClose refuse, and No lets it close without saving.
// Each call asks a YesNoCancel question.
TEST(CanClose, ChangedFileAsksAndCancelKeepsTheWindow) {
  TempDir dir;
  AppHarness h(dir);
  h.start();
  h.doc().Document().FileChanged = true;
  h.prompts.answers = {MsgAnswer::Cancel, MsgAnswer::No};
  EXPECT_FALSE(h.doc().CanClose());
  EXPECT_TRUE(h.doc().CanClose());
  ASSERT_EQ(h.prompts.messages.size(), 2u);
  EXPECT_EQ(h.prompts.messages[0].caption, "文件已经是改变!");
  EXPECT_EQ(h.prompts.messages[0].buttons, MsgButtons::YesNoCancel);
  EXPECT_EQ(h.prompts.messages[0].icon, MsgIcon::Question);
  // Reset so that a later close of the window does not find the file changed.
  h.doc().Document().FileChanged = false;
}

}  // namespace
}  // namespace ryx::test

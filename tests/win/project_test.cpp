// Project commands in the window: save (104) asks for a name the first time
// and writes what the document holds; load (103) reads it on its worker and
// brings names, view and tables back; a damaged file shows the loader's box.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app_harness.h"
#include "core/document/command_ids.h"
#include "core/project/project_apply.h"
#include "core/tracer/fixed_regs.h"
#include "core/tracer/return_manager.h"

namespace ryx::test {
namespace {

void Command(AppHarness& h, UINT id) {
  SendMessageW(h.frame(), WM_COMMAND, id, 0);
  h.pump();
}

// Pumps until done() holds, at most five seconds.
template <class Done>
bool PumpUntil(AppHarness& h, Done done) {
  for (int i = 0; i < 500 && !done(); ++i) {
    h.pump();
    Sleep(10);
  }
  return done();
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Project, SaveThenLoadBringsTheAnalysisBack) {
  TempDir dir;
  AppHarness h(dir);
  const std::string exe = dir.write("notepad.exe", wineDll("notepad.exe"));
  h.start(exe);
  ASSERT_TRUE(h.waitForScan());
  TDocument& d = h.doc().Document();
  ASSERT_TRUE(d.names().setName(0x401000, "entry of the test"));
  d.ProjectChanged = true;
  d.trace().regs().toggleBreakPoint(0x400);
  Command(h, CM_HEXMODE);

  const std::string project = dir.file("notepad.ryx");
  h.prompts.fileAnswer = {true, project};
  Command(h, CM_SAVEPROJECT);
  ASSERT_EQ(h.prompts.fileDialogs.size(), 1u) << "no name yet: save as";
  EXPECT_EQ(h.prompts.fileDialogs[0].title, "保存项目为...");
  EXPECT_EQ(h.prompts.fileDialogs[0].fileName, dir.file("notepad.ryx"));
  EXPECT_FALSE(d.ProjectChanged);
  const std::vector<uint8_t> saved = ReadFile(project);
  EXPECT_EQ(saved, writeProject(projectOf(d, exe)));
  const size_t jumps = d.refTables().JCRefs()->count();
  ASSERT_GT(jumps, 0u);

  // Another view and no names: the load restores both, and keeps the file.
  Command(h, CM_MODE32);
  d.names().clear();
  d.trace().regs().clearBreakPoints();
  Command(h, CM_LOADPROJECT);
  ASSERT_TRUE(PumpUntil(h, [&d] { return d.names().count() > 0; }));
  h.pump();
  EXPECT_EQ(d.names().textOf(0x401000), std::optional<std::string>("entry of the test"));
  EXPECT_EQ(h.doc().View().HexMode, 1u);
  EXPECT_TRUE(d.trace().regs().isBreakPoint(0x400));
  EXPECT_EQ(d.refTables().JCRefs()->count(), jumps);
  EXPECT_EQ(d.ProjectFileName, project);
  EXPECT_TRUE(h.prompts.messages.empty());

  // Saving again under the same name writes the same bytes without asking.
  d.ProjectChanged = true;
  Command(h, CM_SAVEPROJECT);
  EXPECT_EQ(h.prompts.fileDialogs.size(), 2u);
  EXPECT_EQ(ReadFile(project), saved);
}

TEST(Project, DamagedFileShowsTheLoadersMessage) {
  TempDir dir;
  AppHarness h(dir);
  const std::string exe = dir.write("notepad.exe", wineDll("notepad.exe"));
  h.start(exe);
  ASSERT_TRUE(h.waitForScan());
  std::vector<uint8_t> bytes = writeProject(projectOf(h.doc().Document(), exe));
  bytes.resize(bytes.size() - 1);  // the history record loses its head byte
  const std::string project = dir.write("cut.ryx", bytes);
  h.prompts.fileAnswer = {true, project};
  Command(h, CM_LOADPROJECT);
  ASSERT_TRUE(PumpUntil(h, [&h] { return !h.prompts.messages.empty(); }));
  EXPECT_EQ(h.prompts.messages[0].text, "不能读取项目文件(7,7)!");
  EXPECT_EQ(h.prompts.messages[0].caption, "文件错误");
  EXPECT_EQ(h.prompts.messages[0].owner, nullptr);
}

// The start-up dialog's project: the executable it names is loaded (without
// export names or a scan) and the project's names come with it.
TEST(Project, StartupDialogOpensAProjectWithItsExecutable) {
  TempDir dir;
  const std::string exe = dir.write("notepad.exe", wineDll("notepad.exe"));
  TProjectContents c;
  c.fileName = exe;
  c.names = {{0x401000, "from the project"}};
  TFixedRegs().save(c.traceState);
  TReturnManager().save(c.history);
  const std::vector<uint8_t> bytes = writeProject(c);
  const std::string project = dir.write("start.ryx", std::vector<uint8_t>(bytes.begin(), bytes.end()));
  AppHarness h(dir, "[General]\nVersion=2350\n");
  h.prompts.fileAnswer = {true, project};
  h.start();
  TDocument& d = h.doc().Document();
  ASSERT_TRUE(PumpUntil(h, [&d] { return d.loaded() && d.names().count() > 0; }));
  EXPECT_EQ(std::string(h.doc().FileName()), exe);
  EXPECT_EQ(d.names().snapshot(), c.names);
  EXPECT_EQ(d.ProjectFileName, project);
  EXPECT_FALSE(d.scanRunning());
}

}  // namespace
}  // namespace ryx::test

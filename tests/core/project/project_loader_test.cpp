// The project loader's thread and the project commands' dialogs: a load in
// progress counts as a running worker (saving waits for it), its result
// arrives whole, and the dialogs offer the executable's name as ".ryx".
#include "core/project/project_loader.h"

#include <gtest/gtest.h>

#include <future>

#include "../temp_dir.h"
#include "core/project/project_requests.h"
#include "core/tracer/fixed_regs.h"
#include "core/tracer/return_manager.h"

namespace ryx {
namespace {

// The progress callback blocks on released, holding the loader's thread inside the read. That way
// running() and a second start are checked while the load is certainly in progress.
TEST(ProjectLoader, RunsUntilItsResultIsHandedOver) {
  test::TempDir dir;
  TProjectContents c;
  c.fileName = "a.exe";
  c.names = {{0x401000, "start"}};
  TFixedRegs().save(c.traceState);
  TReturnManager().save(c.history);
  const std::string path = dir.file("a.ryx");
  ASSERT_EQ(saveProjectFile(path, writeProject(c), c.fileName), TProjectSaveFault::None);

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::unique_ptr<TProjectRead> result;
  TProjectLoader loader;
  ASSERT_TRUE(loader.start(
      path, [released](const std::string&) { released.wait(); },
      [&result](std::unique_ptr<TProjectRead> read) { result = std::move(read); }));
  EXPECT_TRUE(loader.running()) << "a save asked now is refused";
  // start returns false while a load is still running.
  EXPECT_FALSE(loader.start(path, {}, {})) << "one load at a time";
  release.set_value();
  // After join the thread has ended, and the result callback has handed over the read.
  loader.join();
  EXPECT_FALSE(loader.running());
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->error);
  EXPECT_EQ(result->contents.names, c.names);

  // A missing file still delivers a result, one carrying an Open fault.
  ASSERT_TRUE(loader.start(dir.file("none.ryx"), {}, [&result](std::unique_ptr<TProjectRead> r) {
    result = std::move(r);
  }));
  loader.join();
  ASSERT_TRUE(result->error);
  EXPECT_EQ(result->error->fault, TProjectFault::Open);
}

// defaultProjectName swaps only the last extension of the file's own name for .ryx. A dot in a
// folder name is ignored, "tool.tar.gz" keeps its ".tar", and an empty name gives ".ryx".
TEST(ProjectRequests, DefaultNameAndDialogs) {
  const std::pair<const char*, const char*> names[] = {
      {"C:\\apps\\tool.exe", "C:\\apps\\tool.ryx"},
      {"C:\\apps.v2\\tool", "C:\\apps.v2\\tool.ryx"},
      {"tool.tar.gz", "tool.tar.ryx"},
      {"", ".ryx"},
  };
  for (const auto& [file, project] : names) EXPECT_EQ(defaultProjectName(file), project) << file;

  const FileDialogRequest load = loadProjectRequest("C:\\a.exe");
  EXPECT_EQ(load.title, "载入项目...");
  // The load dialog proposes the project name derived from the executable.
  EXPECT_EQ(load.fileName, "C:\\a.ryx");
  ASSERT_EQ(load.filters.size(), 2u);
  EXPECT_EQ(load.filters[0].label, "项目文件(*.ryx)");
  EXPECT_EQ(load.filters[1].pattern, "*.*");
  EXPECT_FALSE(load.save);
  const FileDialogRequest save = saveProjectAsRequest("C:\\a.exe");
  EXPECT_EQ(save.title, "保存项目为...");
  EXPECT_TRUE(save.save);
  EXPECT_EQ(projectExecutableRequest().title, "文件不发现! 请选择文件至使用与项目...");
  EXPECT_EQ(projectBusyMessage().text, "项目保存, 当其他线程\n还是执行, 不是被支持的!");
}

}  // namespace
}  // namespace ryx

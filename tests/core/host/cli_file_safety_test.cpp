// What the writing commands do to the files around them when the names are
// hostile: links where a temporary file might go, pipes, folders and devices
// as inputs or outputs, OUT naming an input, and a file-size limit. Each case
// runs in a folder of its own; afterwards every file that was there is
// unchanged but OUT, and nothing new is left but OUT.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "../pe_builder.h"
#include "../temp_dir.h"
#include "run_command.h"

namespace ryx {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A two-section image whose .data grows by one file block when enlarged.
std::string smallImage(uint32_t textVirtualSize = 0x180) {
  test::PeBuilder b = test::standardImage();
  b.u32(0x80 + 0x3C, 0x200);  // FileAlignment
  b.u32(0x80 + 0x50, 0x3000);  // SizeOfImage
  b.u32(0x80 + 0x78 + 8 * 16 + 8, textVirtualSize);
  return std::string(b.bytes.begin(), b.bytes.end());
}

// Regular files and links by name, with their contents or targets.
std::map<std::string, std::string> snapshot(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.names()) {
    const fs::path p = dir.file(name);
    if (fs::is_symlink(fs::symlink_status(p))) files[name] = "-> " + fs::read_symlink(p).string();
    else if (fs::is_regular_file(p)) files[name] = TempDir::read(p.string());
    else files[name] = "(not a file)";
  }
  return files;
}

TEST(CliFileSafety, HostileNamesChangeNothingButOut) {
  const std::string ryx = std::string(RYX_BINARY_DIR) + "/ryx";
  const struct {
    const char* name;
    std::string setup;  // shell commands in the case's folder
    std::string args;   // ryx's arguments there
    int exitCode;
    std::string message;  // stderr's first line
    const char* out;      // the file written, if any
  } cases[] = {
      {"a folder as project", "mkdir d", "project show d", 1, "ryx project: 文件错误: 不能打开文件: d", nullptr},
      {"a device as project", "", "project show /dev/zero", 1, "ryx project: 文件错误: 不能打开文件: /dev/zero",
       nullptr},
      {"a pipe as project", "mkfifo f", "project resave f out.ryx", 1, "ryx project: 文件错误: 不能打开文件: f",
       nullptr},
      {"a pipe as the project's executable", "$RYX project save in.exe p.ryx && rm in.exe && mkfifo in.exe",
       "project resave p.ryx out.ryx", 1, "ryx project: cannot find the executable '$DIR/in.exe'", nullptr},
      {"the project's executable as OUT", "$RYX project save in.exe p.ryx", "project resave p.ryx in.exe", 1,
       "ryx project: OUT.ryx must not be the project's executable", nullptr},
      {"a link to the executable as OUT", "$RYX project save in.exe p.ryx && ln -s in.exe link.exe",
       "project resave p.ryx link.exe", 1, "ryx project: OUT.ryx must not be the project's executable", nullptr},
      {"a link where the old temporary file went", "echo victim > victim && ln -s victim out.exe.ryx-new",
       "patch in.exe --at 0x400 --hex 90 --out out.exe", 0, "", "out.exe"},
      {"an input with the old temporary name", "cp in.exe x.ryx-new", "enlarge x.ryx-new x", 0, "", "x"},
      {"a link as OUT is replaced, not followed", "echo victim > victim && ln -s victim out.ryx",
       "project save in.exe out.ryx", 0, "", "out.ryx"},
      {"a pipe as OUT", "mkfifo fifo", "patch in.exe --at 0x400 --hex 90 --out fifo", 1,
       "ryx patch: 文件错误: 不能替换文件: fifo", nullptr},
      {"a folder as OUT", "mkdir d", "enlarge in.exe d", 1, "ryx enlarge: 文件错误: 不能替换文件: d", nullptr},
      {"a device as OUT", "", "patch in.exe --at 0x400 --hex 90 --out /dev/null", 1,
       "ryx patch: 文件错误: 不能替换文件: /dev/null", nullptr},
      {"OUT under a file", "", "patch in.exe --at 0x400 --hex 90 --out in.exe/out", 1,
       "ryx patch: 文件错误: 不能打开文件: in.exe/out", nullptr},
      {"an empty OUT", "", "patch in.exe --at 0x400 --hex 90 --out ''", 1, "ryx patch: OUT must name a file",
       nullptr},
      {"an empty OUT.ryx", "", "project resave p.ryx ''", 1, "ryx project: OUT must name a file", nullptr},
      {"a file-size limit, patch", "echo old > o.exe", "patch in.exe --at 0x400 --hex 90 --out o.exe", 1,
       "ryx patch: 文件错误 不能写入该缓冲区进入该文件", nullptr},
      {"a file-size limit, enlarge", "echo old > o.exe", "enlarge in.exe o.exe", 1,
       "ryx enlarge: 文件错误 不能进入该文件写入该缓冲区(filepos=00000000, bytestowrite=000001C8)", nullptr},
      {"a file-size limit, project save", "echo old > out.ryx", "project save in.exe out.ryx", 1,
       "ryx project: TDWin::SaveProject() 文件错误当写入项目文件!", nullptr},
      {"a section larger than the image", "", "enlarge huge.exe out.exe", 1,
       "ryx enlarge: 不能扩展节! 节 \".text\" 的虚拟大小超出映像大小!", nullptr},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("in.exe", smallImage());
    dir.write("huge.exe", smallImage(0xF0000038));
    const std::string shell = "cd " + dir.file("") + " && RYX=" + ryx + " && DIR=$(pwd) && ";
    ASSERT_EQ(test::runCommand(shell + c.setup + " >/dev/null 2>&1; true").exitCode, 0) << c.name;
    const std::map<std::string, std::string> before = snapshot(dir);
    // The limit cases run with SIGXFSZ as the shell leaves it: ryx must not die of it.
    const std::string limit = std::string(c.name).rfind("a file-size limit", 0) == 0 ? "ulimit -f 0; " : "";
    // stderr and the exit code come through a pipe, which the limit does not touch.
    const test::CommandResult r =
        test::runCommand(shell + "(" + limit + "timeout 10 $RYX " + c.args + " 2>&1 >/dev/null; echo \"exit $?\")");
    const std::string exit = "exit " + std::to_string(c.exitCode) + "\n";
    std::string message = c.message;
    if (const size_t at = message.find("$DIR/"); at != std::string::npos) message.replace(at, 5, dir.file(""));
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), message.empty() ? exit : message + "\n") << c.name;
    EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), exit) << c.name;

    std::map<std::string, std::string> after = snapshot(dir);
    if (c.out) {
      ASSERT_EQ(after.count(c.out), 1u) << c.name;
      EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.file(c.out)))) << c.name;
      after.erase(c.out);
      std::map<std::string, std::string> kept = before;
      kept.erase(c.out);
      EXPECT_EQ(after, kept) << c.name;
    } else {
      EXPECT_EQ(after, before) << c.name;
    }
  }
}

}  // namespace
}  // namespace ryx

// ryx list --map / --def: names imported before listing, in the order given,
// the imported name winning every conflict; a refused import fails the
// command with the import's message.
#include <gtest/gtest.h>

#include <filesystem>

#include "../temp_dir.h"
#include "run_command.h"

namespace ryx::test {
namespace {

namespace fs = std::filesystem;

// The heading and blank line that the map files here start with; the refusal test gives a map
// without them and expects it to be refused.
const std::string kPublics = "  Address         Publics by Value              Rva+Base     Lib:Object\n\n";

// Holds the paths of the two MinGW-built fixtures and a temporary folder for the name files;
// built() is false if either fixture is missing, and the tests then skip.
struct Fixtures {
  Fixtures() {
    tls = (fs::path(RYX_BINARY_DIR) / "fixtures/tls_callbacks.exe").string();
    dll = (fs::path(RYX_BINARY_DIR) / "fixtures/exports.dll").string();
  }
  bool built() const { return fs::exists(tls) && fs::exists(dll); }
  std::string tls, dll;
  TempDir dir;
};

TEST(CliNameFilesTest, MapNamesShowInTheListing) {
  Fixtures f;
  if (!f.built()) GTEST_SKIP() << "fixtures not built (no MinGW)";
  // The first entry has every column; the second has only a location and a name with a blank in
  // it. Both use CRLF line ends, and both appear as headings in the listing.
  const std::string map = f.dir.write(
      "tls.map", kPublics + " 0001:00000000       _tls_one                   00401000 f   tls.obj\r\n"
                            " 0001:00000007  Idle  ret here\r\n");
  CommandResult r = runRyx("list '" + f.tls + "' --lines 5 --map '" + map + "'");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            " --- 1. TLS 回调---\n"
            " ----  _tls_one  ----\n"
            ":00401000 83050450400001       add   dword ptr [00405004],01\n"
            " ----  ret here  ----\n"
            ":00401007 C20C00               ret   000C\n");
}

// The export name AddNumbers (ordinal 1) gives way to the def file's, and a
// later file's name to the one before it.
TEST(CliNameFilesTest, ImportedNamesReplaceOlderOnesInTheOrderGiven) {
  Fixtures f;
  if (!f.built()) GTEST_SKIP() << "fixtures not built (no MinGW)";
  // A def file with a comment line that names ordinal 1 Sum.
  const std::string def = f.dir.write("exports.def", "LIBRARY exports.dll\n; names\nEXPORTS\n  Sum @1\n");
  const std::string map = f.dir.write("exports.map", kPublics + " 0001:000004B0  Total\n");
  const std::string list = "list '" + f.dll + "' --from 0x8B0 --lines 1";
  // With no name file, the export name shows as the heading at 0x8B0.
  EXPECT_EQ(runRyx(list).out, " ----  AddNumbers  ----\n");
  EXPECT_EQ(runRyx(list + " --def '" + def + "'").out, " ----  Sum  ----\n");
  // When both files are given, the one given last supplies the name: def then map gives Total, and
  // map then def gives Sum.
  EXPECT_EQ(runRyx(list + " --def '" + def + "' --map '" + map + "'").out, " ----  Total  ----\n");
  EXPECT_EQ(runRyx(list + " --map '" + map + "' --def '" + def + "'").out, " ----  Sum  ----\n");
}

TEST(CliNameFilesTest, RefusedImportsFailTheCommand) {
  Fixtures f;
  if (!f.built()) GTEST_SKIP() << "fixtures not built (no MinGW)";
  const std::string noList = f.dir.write("empty.map", "no public symbols here\n");
  const std::string noExports = f.dir.write("plain.def", "EXPORTS\n  Main @1\n");
  struct {
    std::string args, message;
  } cases[] = {
      {"'" + f.tls + "' --map '" + noList + "'", "MapFileThread(): Didn't 查找任何地址区段!\n"},
      {"'" + f.tls + "' --def '" + noExports + "'", "无法至收集出口的函数!: 这个programm 不能 输出任何函数!\n"},
      {"'" + f.tls + "' --map /nonexistent.map", "MapFileThread(): 不能打开地图文件:: /nonexistent.map\n"},
      {"'" + f.tls + "' --map", ""},
  };
  // Each refused import must exit 1 with nothing on stdout, and then a second run with the flag
  // set must print the given message; the bare --map case has no message to check.
  for (const auto& c : cases) {
    CommandResult r = runRyx("list " + c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    if (!c.message.empty()) EXPECT_EQ(runRyx("list " + c.args, true).out, c.message) << c.args;
  }
}

}  // namespace
}  // namespace ryx::test

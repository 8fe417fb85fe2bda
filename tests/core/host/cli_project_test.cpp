// ryx project: show's output contract over a saved project, resave giving
// the same bytes, and the failures (missing executable, damaged file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "../temp_dir.h"
#include "run_command.h"

namespace ryx {
namespace {

namespace fs = std::filesystem;

// Where Wine's 32-bit PE files are installed; the tests skip when winemine.exe is not there.
const fs::path kWine = "/usr/lib/i386-linux-gnu/wine/i386-windows";

TEST(CliProjectTest, SavedProjectShowsEveryRecordAndResavesToTheSameBytes) {
  const fs::path exe = kWine / "winemine.exe";
  if (!fs::exists(exe)) GTEST_SKIP() << "Wine's PE files missing";
  test::TempDir dir;
  const std::string saved = dir.file("mine.ryx"), again = dir.file("again.ryx");
  ASSERT_EQ(test::runRyx("project save " + exe.string() + " " + saved).exitCode, 0);

  const test::RyxResult shown = test::runRyx("project show " + saved);
  ASSERT_EQ(shown.exitCode, 0);
  std::istringstream in(shown.out);
  std::string line;
  // The first three lines are fixed: the executable's path, the format version and the view
  // settings.
  std::getline(in, line);
  EXPECT_EQ(line, "file: " + exe.string());
  std::getline(in, line);
  EXPECT_EQ(line, "version: 235");
  std::getline(in, line);
  EXPECT_EQ(line, "view: bits=32 hex=0 virtual=1 strings=0");
  // The five line forms: address records, registers (eight general registers, then flags and eip),
  // jump and call references, import references, and string or menu references with uses tagged 0
  // to 2.
  static const std::regex forms[] = {
      std::regex("0x[0-9A-F]{8} .+"),
      std::regex("registers:( e[a-d]x=[0-9A-F]{8}| e[sb]p=[0-9A-F]{8}| e[sd]i=[0-9A-F]{8}){8} efl=[0-9A-F]{8} "
                 "eip=[0-9A-F]{8}"),
      std::regex("jc [0-9A-F]{8} [0-9A-F]{8} [0-9]+"),
      std::regex("imp 0x[0-9A-F]{8} [0-9A-F]{8} [0-9A-F]{8}:( [0-9A-F]{8})*"),
      std::regex("(str [0-9]+|menu -?[0-9]+) [0-9A-F]{8}:( [0-9A-F]{8}/[012])*")};
  size_t kinds[5] = {};
  while (std::getline(in, line)) {
    size_t i = 0;
    while (i < 5 && !std::regex_match(line, forms[i])) ++i;
    if (i == 5) ADD_FAILURE() << "unexpected line: " << line;
    else ++kinds[i];
  }
  // There must be exactly one registers line, and at least one line of each reference kind.
  EXPECT_EQ(kinds[1], 1u);
  EXPECT_GT(kinds[2], 0u);
  EXPECT_GT(kinds[3], 0u);
  EXPECT_GT(kinds[4], 0u);

  ASSERT_EQ(test::runRyx("project resave " + saved + " " + again).exitCode, 0);
  // Resaving the project must reproduce the saved file byte for byte.
  EXPECT_EQ(test::TempDir::read(again), test::TempDir::read(saved));
}

TEST(CliProjectTest, MissingExecutableAndDamagedFilesFail) {
  const fs::path exe = kWine / "winemine.exe";
  if (!fs::exists(exe)) GTEST_SKIP() << "Wine's PE files missing";
  test::TempDir dir;
  const std::string copy = dir.file("mine.exe"), saved = dir.file("mine.ryx");
  // Works on a copy so that removing the executable leaves Wine's file in place.
  fs::copy_file(exe, copy);
  ASSERT_EQ(test::runRyx("project save " + copy + " " + saved).exitCode, 0);
  fs::remove(copy);
  // Without the executable, resave must fail and must not create OUT.
  const test::RyxResult missing = test::runRyx("project resave " + saved + " " + dir.file("out.ryx"), true);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.out.find("cannot find the executable"), std::string::npos) << missing.out;
  EXPECT_FALSE(fs::exists(dir.file("out.ryx")));

  // A wrong tag where the jump table should start.
  std::string bytes = test::TempDir::read(saved);
  // Reads bytes 32 to 35 as a little-endian offset, e.g. 00 10 00 00 gives 0x1000; the test uses
  // it as the jump table's start and writes the bad tag 9 there.
  const uint32_t at = uint8_t(bytes[32]) | uint8_t(bytes[33]) << 8 | uint8_t(bytes[34]) << 16 | uint8_t(bytes[35]) << 24;
  bytes[at] = 9;
  const std::string damaged = dir.write("damaged.ryx", bytes);
  const test::RyxResult shown = test::runRyx("project show " + damaged);
  EXPECT_EQ(shown.exitCode, 1);
  // show prints the records before the damage, then stops with exit code 1 before any jc line.
  EXPECT_NE(shown.out.find("registers:"), std::string::npos) << "what came before the damage is shown";
  EXPECT_EQ(shown.out.find("jc "), std::string::npos);
  char expected[96];
  // The message gives the bad tag and the offset in uppercase hex without 0x.
  std::snprintf(expected, sizeof expected, "错区段发现(JUMPANDCALLREFS)! d=9 sec=3 so[sec]=%X", at);
  EXPECT_NE(test::runRyx("project show " + damaged, true).out.find(expected), std::string::npos);

  // A project file that does not exist and an unknown subcommand both fail with exit code 1.
  EXPECT_EQ(test::runRyx("project show " + dir.file("none.ryx")).exitCode, 1);
  EXPECT_EQ(test::runRyx("project frobnicate x").exitCode, 1);
}

}  // namespace
}  // namespace ryx

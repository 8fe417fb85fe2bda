/*
 * Checks how parseCommandLine finds the file name and the -noscan switch from the raw line
 * together with argv. After a quoted program, the rest of the raw line is read: blanks stay in the
 * name, surrounding quotes go, and a leading dash is dropped. After an unquoted program, the last
 * argv entry is taken. Only lower-case -noscan counts as the switch.
 */
#include <gtest/gtest.h>

#include "core/shell/command_line.h"

namespace ryx {
namespace {

struct Case {
  const char* what;
  const char* raw;
  // The split is given by hand so each case also fixes the argv that parseCommandLine sees.
  std::vector<const char*> argv;  // as the C runtime splits raw
  const char* fileName;
  bool noScan;
};

// 300 characters, longer than the 259 kept.
const std::string kLong(300, 'x');

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Parses) {
  const Case& c = GetParam();
  // The argv size serves as argc, so the "empty line" case passes 0 and an empty array.
  TCommandLine got = parseCommandLine(c.raw, int(c.argv.size()), c.argv.data());
  EXPECT_EQ(got.fileName, c.fileName) << c.what;
  EXPECT_EQ(got.noScan, c.noScan) << c.what;
}

// In the glued case "-noscanX.exe", the switch is set and the name is ".exe". That is the seven
// switch characters plus the one after them skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    ::testing::Values(
        Case{"program only, quoted", "\"C:\\ryx\\ryxdasm.exe\"", {"C:\\ryx\\ryxdasm.exe"}, "", false},
        Case{"program only, unquoted", "ryxdasm.exe", {"ryxdasm.exe"}, "", false},
        Case{"empty line", "", {}, "", false},
        Case{"quoted program, quoted file", "\"C:\\a b\\r.exe\" \"C:\\x y\\t.exe\"",
             {"C:\\a b\\r.exe", "C:\\x y\\t.exe"}, "C:\\x y\\t.exe", false},
        Case{"quoted program, switch, quoted file", "\"C:\\r.exe\" -noscan \"C:\\x y\\t.exe\"",
             {"C:\\r.exe", "-noscan", "C:\\x y\\t.exe"}, "C:\\x y\\t.exe", true},
        Case{"quoted program, only the switch", "\"C:\\r.exe\" -noscan", {"C:\\r.exe", "-noscan"}, "", true},
        Case{"unquoted program, only the switch", "r.exe -noscan", {"r.exe", "-noscan"}, "", true},
        Case{"switch in capitals after quoted program loses its dash", "\"r.exe\" -NOSCAN",
             {"r.exe", "-NOSCAN"}, "NOSCAN", false},
        Case{"switch in capitals after unquoted program keeps its dash", "r.exe -NOSCAN", {"r.exe", "-NOSCAN"},
             "-NOSCAN", false},
        Case{"unknown switch after quoted program: rest of line is the name", "\"r.exe\" -x t.exe",
             {"r.exe", "-x", "t.exe"}, "x t.exe", false},
        Case{"unquoted program, unquoted path with blanks: last word", "r.exe C:\\my files\\t.exe",
             {"r.exe", "C:\\my", "files\\t.exe"}, "files\\t.exe", false},
        Case{"unquoted program, quoted path with blanks: whole path", "r.exe \"C:\\my files\\t.exe\"",
             {"r.exe", "C:\\my files\\t.exe"}, "C:\\my files\\t.exe", false},
        Case{"unquoted program, switch and file", "r.exe -noscan t.exe", {"r.exe", "-noscan", "t.exe"}, "t.exe",
             true},
        Case{"quoted program, unquoted file with blanks taken whole", "\"r.exe\" C:\\my files\\t.exe",
             {"r.exe", "C:\\my", "files\\t.exe"}, "C:\\my files\\t.exe", false},
        Case{"quoted program without closing quote", "\"C:\\r.exe", {"C:\\r.exe"}, "", false},
        Case{"switch glued to the name after quoted program", "\"r.exe\" -noscanX.exe", {"r.exe", "-noscanX.exe"},
             ".exe", true}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

TEST(CommandLineTest, LongFileNamesAreCutTo259Characters) {
  std::string raw = "\"r.exe\" " + kLong;
  const char* argv[] = {"r.exe", kLong.c_str()};
  // The cut at 259 holds both when the name comes from the raw line (quoted program) and when it
  // comes from argv (unquoted program).
  EXPECT_EQ(parseCommandLine(raw.c_str(), 2, argv).fileName, kLong.substr(0, 259));
  std::string unquoted = "r.exe " + kLong;
  EXPECT_EQ(parseCommandLine(unquoted.c_str(), 2, argv).fileName, kLong.substr(0, 259));
}

}  // namespace
}  // namespace ryx

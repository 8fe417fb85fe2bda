// ryx refs: the output contract, and that the summary counts what the
// tables print.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "run_command.h"

namespace ryx {
namespace {

namespace fs = std::filesystem;

// What the summary line counts: import tables, import uses, jump and call references, string uses
// and menu uses.
struct Counts {
  size_t imports = 0, importUses = 0, jumps = 0, stringUses = 0, menuUses = 0;
};

// Checks every line's form and counts what the summary counts.
Counts tableCounts(const std::string& out) {
  // jc lines have two addresses; an imp line names the module and a function or ordinal; str and
  // menu lines list address/kind uses.
  static const std::regex jc("jc [0-9A-F]{8} [0-9A-F]{8}");
  static const std::regex imp("imp 0x[0-9A-F]{8} [^ ]+ (ORD: [0-9A-F]{4}|[^ ]+):( [0-9A-F]{8})+");
  static const std::regex ids("(str [0-9]+|menu -?[0-9]+):( [0-9A-F]{8}/[012])+");
  Counts c;
  std::istringstream in(out);
  std::string line;
  // The first line is the summary, compared separately against these counts.
  std::getline(in, line);  // the summary
  while (std::getline(in, line)) {
    // Uses follow the last ": ", one per blank.
    std::string uses = line.substr(line.rfind(": ") + 1);
    size_t n = size_t(std::count(uses.begin(), uses.end(), ' '));
    if (std::regex_match(line, jc)) {
      ++c.jumps;
    } else if (std::regex_match(line, imp)) {
      ++c.imports;
      c.importUses += n;
    } else if (std::regex_match(line, ids)) {
      (line[0] == 's' ? c.stringUses : c.menuUses) += n;
    } else {
      ADD_FAILURE() << "unexpected line: " << line;
    }
  }
  return c;
}

// Builds the expected summary from the counted tables, in the order the summary prints them.
std::string summaryOf(const Counts& c) {
  char text[256];
  std::snprintf(text, sizeof text, "发现 %zu 导入表, %zu 导入参考, %zu 跳转和调用参考, %zu 字符串参考, %zu 菜单项参考!",
                c.imports, c.importUses, c.jumps, c.stringUses, c.menuUses);
  return text;
}

TEST(CliRefsTest, SummaryCountsThePrintedTables) {
  fs::path exe = "/usr/lib/i386-linux-gnu/wine/i386-windows/winefile.exe";
  if (!fs::exists(exe)) GTEST_SKIP() << "Wine's PE files missing";
  // Runs both the normal search and --extreme; each must keep its summary in line with its tables.
  for (const char* mode : {"", " --extreme"}) {
    SCOPED_TRACE(mode);
    test::RyxResult r = test::runRyx("refs " + exe.string() + mode);
    ASSERT_EQ(r.exitCode, 0);
    const std::string& out = r.out;
    Counts c = tableCounts(out);
    EXPECT_EQ(out.substr(0, out.find('\n')), summaryOf(c));
    // Each kind must be present at least once, so the comparison is not vacuous.
    EXPECT_GT(c.jumps, 0u);
    EXPECT_GT(c.importUses, 0u);
    EXPECT_GT(c.stringUses, 0u);
    EXPECT_GT(c.menuUses, 0u);
  }
}

TEST(CliRefsTest, ImportLinesNameModuleAndFunction) {
  fs::path dll = fs::path(RYX_BINARY_DIR) / "fixtures/exports.dll";
  if (!fs::exists(dll)) GTEST_SKIP() << "fixtures not built (no MinGW)";
  std::string out = test::runRyx("refs " + dll.string()).out;
  // The module name appears between blanks on an import line.
  EXPECT_NE(out.find(" KERNEL32.dll "), std::string::npos) << out;
}

TEST(CliRefsTest, BadUseFailsWithExitCode1) {
  // A missing file, an extra argument, the flag without a file, an unknown flag and a nonexistent
  // file must each exit 1 with empty stdout.
  for (const std::string& args : {std::string("refs"), std::string("refs a b"), std::string("refs --extreme"),
                                  std::string("refs --fast /bin/true"), std::string("refs /nonexistent/file")}) {
    test::RyxResult r = test::runRyx(args);
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(r.exitCode, 1) << args;
  }
}

}  // namespace
}  // namespace ryx

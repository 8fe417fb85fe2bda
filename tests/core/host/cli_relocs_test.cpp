// ryx relocs: every base-relocation entry of Wine's PE files, fillers
// included, agrees with llvm-readobj in order, address and type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "run_command.h"
#include "wine_files.h"

namespace ryx {
namespace {

namespace fs = std::filesystem;

using test::kWineDir;

// llvm-readobj is taken to be present only if its version text names LLVM.
bool haveReadobj() {
  return test::runCommand("llvm-readobj --version 2>/dev/null").out.find("LLVM") != std::string::npos;
}

// "Type: HIGHLOW" then "Address: 0x1018" per entry, as "%08X TYPE" lines.
std::string readobjRelocations(const fs::path& file) {
  // Maps readobj's type names to PE base-relocation type numbers; any other name becomes 99, so it
  // cannot match ryx's output by chance.
  static const std::map<std::string, unsigned> kTypes = {
      {"ABSOLUTE", 0}, {"HIGH", 1}, {"LOW", 2}, {"HIGHLOW", 3}, {"HIGHADJ", 4}, {"DIR64", 10}};
  std::istringstream in(test::runCommand("llvm-readobj --coff-basereloc '" + file.string() + "' 2>/dev/null").out);
  std::string line, out, type;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, value;
    words >> key >> value;
    // Each entry's Type line comes before its Address line, so the last type seen belongs to the
    // next address.
    if (key == "Type:") type = value;
    if (key != "Address:") continue;
    char buf[32];
    auto known = kTypes.find(type);
    // "Type: HIGHLOW" then "Address: 0x1018" become "00001018 3".
    std::snprintf(buf, sizeof buf, "%08X %u\n", unsigned(std::stoul(value, nullptr, 16)),
                  known == kTypes.end() ? 99u : known->second);
    out += buf;
  }
  return out;
}

TEST(CliRelocsTest, AgreesWithReadobjOnWineFiles) {
  if (!fs::is_directory(kWineDir) || !haveReadobj()) GTEST_SKIP() << "Wine's PE files or llvm-readobj missing";
  size_t withTable = 0, fillers = 0;  // files
  for (const fs::path& file : test::agreementFiles()) {
    SCOPED_TRACE(file.string());
    const std::string want = readobjRelocations(file);
    const test::CommandResult got = test::runRyx("relocs '" + file.string() + "'");
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_EQ(got.out, want);
    withTable += !want.empty();
    // " 0\n" marks an ABSOLUTE entry, the filler that pads a block.
    fillers += want.find(" 0\n") != std::string::npos;
  }
  EXPECT_GT(withTable, 100u);
  EXPECT_GT(fillers, 10u);  // blocks padded with type-0 entries are common
}

TEST(CliRelocsTest, BadUseFailsWithExitCode1) {
  // No argument, an extra argument and a nonexistent file must each exit 1 with empty stdout.
  for (const std::string& args : {std::string("relocs"), std::string("relocs a b"),
                                  std::string("relocs /nonexistent/file.dll")}) {
    test::RyxResult r = test::runRyx(args);
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(r.exitCode, 1) << args;
  }
}

}  // namespace
}  // namespace ryx

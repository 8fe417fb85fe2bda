// The fast reference scan builds exactly the tables of the literal search
// algorithm (tests/core/analysis/literal_scan.h), on real Wine PE files.
#include <gtest/gtest.h>

#include <filesystem>

#include "../analysis/literal_scan.h"
#include "core/analysis/check_scan.h"
#include "core/image/file_loader.h"

namespace ryx {
namespace {

namespace fs = std::filesystem;

const char* kWineDir = "/usr/lib/i386-linux-gnu/wine/i386-windows";

// One scan case: a Wine file, and whether the extreme option is passed to both the fast scan and
// the literal scan.
struct EquivalenceCase {
  const char* file;
  bool extreme;
};

// Names each parameter in gtest's output, for example "user32.dll extreme".
void PrintTo(const EquivalenceCase& c, std::ostream* os) { *os << c.file << (c.extreme ? " extreme" : ""); }

class ScanEquivalenceTest : public ::testing::TestWithParam<EquivalenceCase> {};

TEST_P(ScanEquivalenceTest, TablesEqualTheLiteralAlgorithms) {
  fs::path path = fs::path(kWineDir) / GetParam().file;
  // A missing file skips this case rather than failing it.
  if (!fs::exists(path)) GTEST_SKIP() << "Wine's PE files missing";
  TLoadedFile f = readFileIntoBlock(path.string());
  ASSERT_EQ(f.error, LoadError::None);
  TImageInfo model;
  model.parse(f.block->bytes(), f.size, GetParam().file);

  TRefTables fast;
  std::atomic<bool> stop{false};
  // The fast scan gets empty callbacks and a stop flag that is never set, so it runs to the end.
  runCheckScan(model, f.block->bytes(), TScanOptions{GetParam().extreme}, fast, {}, stop);

  TBlockLock lock(f.block.get());
  // The literal scan reads the locked block's bytes, while the fast scan above reads the block
  // directly.
  test::LiteralTables literal = test::LiteralScan(model, lock.bytes(), GetParam().extreme).run();

  // The jump/call table is compared by its records. The import, string and menu tables are
  // compared whole.
  EXPECT_EQ(fast.JCRefs()->records(), literal.jc.records());
  EXPECT_EQ(*fast.ImpRefs(), literal.imports);
  EXPECT_EQ(*fast.StrRefs(), literal.strings);
  EXPECT_EQ(*fast.MenuRefs(), literal.menus);
  // The files are chosen to exercise every table.
  EXPECT_GT(literal.jc.count(), 0u);
  EXPECT_FALSE(literal.imports.empty());
  // One of the two, strings or menus, is enough.
  EXPECT_FALSE(literal.strings.empty() && literal.menus.empty());
}

// Only notepad, winefile and user32 are also scanned in extreme mode.
INSTANTIATE_TEST_SUITE_P(Wine, ScanEquivalenceTest, ::testing::Values(
    EquivalenceCase{"notepad.exe", false}, EquivalenceCase{"notepad.exe", true},
    EquivalenceCase{"winefile.exe", false}, EquivalenceCase{"winefile.exe", true},
    EquivalenceCase{"oleview.exe", false}, EquivalenceCase{"wordpad.exe", false},
    EquivalenceCase{"regedit.exe", false}, EquivalenceCase{"cmd.exe", false},
    EquivalenceCase{"comdlg32.dll", false}, EquivalenceCase{"user32.dll", false},
    EquivalenceCase{"user32.dll", true}, EquivalenceCase{"shell32.dll", false}));

}  // namespace
}  // namespace ryx

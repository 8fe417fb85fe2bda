// The image model over small PE files that MinGW links from our own sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "core/image/file_loader.h"
#include "core/image/image_info.h"
#include "run_command.h"

namespace ryx {
namespace {

// Fixtures are built into the build tree, under fixtures/.
std::string fixture(const char* name) { return std::string(RYX_BINARY_DIR) + "/fixtures/" + name; }

// The loaded bytes together with the image model parsed from them; info stays default-constructed
// when loading fails.
struct Loaded {
  TLoadedFile file;
  TImageInfo info;
};

// Parses only after a load without error, so callers must check file.error before trusting info.
std::unique_ptr<Loaded> load(const char* name) {
  auto l = std::make_unique<Loaded>();
  l->file = readFileIntoBlock(fixture(name));
  if (l->file.error == LoadError::None) l->info.parse(l->file.block->bytes(), l->file.size, name);
  return l;
}

// Symbol addresses as the linker placed them.
std::map<std::string, uint32_t> symbols(const std::string& file) {
  std::map<std::string, uint32_t> out;
  // The path is single-quoted for the shell and nm's errors are discarded; with nm missing the map
  // comes back empty, which the caller treats as a reason to skip.
  std::istringstream lines(test::runCommand("i686-w64-mingw32-nm '" + file + "' 2>/dev/null").out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    uint32_t address;
    std::string kind, name;
    // Lines of undefined symbols have no leading hex address, so extraction fails and they are
    // skipped; a repeated name keeps its last address.
    if (words >> std::hex >> address >> kind >> name) out[name] = address;
  }
  return out;
}

// Expected TLS callback count and flags for one fixture; relocations is compared only as present
// or absent.
struct FixtureCase {
  const char* file;
  uint32_t tlsCallbacks, imports, exports, relocations, menus, strings;
};

class FixtureImageTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureImageTest, Flags) {
  const FixtureCase& c = GetParam();
  if (!std::filesystem::exists(fixture(c.file))) GTEST_SKIP() << "fixtures not built (no MinGW)";
  auto l = load(c.file);
  ASSERT_EQ(l->file.error, LoadError::None);
  const TImageInfo& m = l->info;
  EXPECT_EQ(m.isPE, 1u);
  EXPECT_EQ(m.tlsCallbackCount, c.tlsCallbacks);
  EXPECT_EQ(m.hasImports, c.imports);
  EXPECT_EQ(m.hasExports, c.exports);
  // relocations is a pointer, present only when the image has relocations.
  EXPECT_EQ(m.relocations != nullptr, c.relocations != 0);
  EXPECT_EQ(m.hasResourceMenus, c.menus);
  EXPECT_EQ(m.hasResourceStrings, c.strings);
}

// The runtime adds two TLS callbacks of its own to every program it starts.
INSTANTIATE_TEST_SUITE_P(Table, FixtureImageTest,
                         ::testing::Values(FixtureCase{"tls_callbacks.exe", 2, 1, 0, 1, 0, 0},
                                           FixtureCase{"exports.dll", 2, 1, 1, 1, 0, 0},
                                           FixtureCase{"resources.exe", 2, 1, 0, 1, 1, 1}));

// Checks the parsed TLS data against the addresses nm reports for the same file.
TEST(FixtureImageTest, TlsCallbacksSitWhereTheLinkerPutThem) {
  std::string path = fixture("tls_callbacks.exe");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "fixtures not built (no MinGW)";
  std::map<std::string, uint32_t> sym = symbols(path);
  if (sym.empty()) GTEST_SKIP() << "nm missing";
  auto l = load("tls_callbacks.exe");
  const TImageInfo& m = l->info;
  ASSERT_EQ(m.tlsCallbackCount, 2u);
  EXPECT_EQ(m.offsetToAddress(m.tlsCallbackOffsets[0]), sym["_firstCallback@12"]);
  EXPECT_EQ(m.offsetToAddress(m.tlsCallbackOffsets[1]), sym["_secondCallback@12"]);
  // File offset of the callback array; its second and third 4-byte entries are the two callback
  // slots.
  uint32_t array = m.rvaToOffset(sym["_tlsCallbacks"] - m.imageBase, true);
  EXPECT_EQ(m.tlsCallbackSlots[0], array + 4);
  EXPECT_EQ(m.tlsCallbackSlots[1], array + 8);
  EXPECT_EQ(m.entryAddress, sym["_start"]);
  // Maps a callback's code offset back to its position in the table.
  EXPECT_EQ(m.tlsCallbackIndex(m.tlsCallbackOffsets[1]), 1);
}

}  // namespace
}  // namespace ryx

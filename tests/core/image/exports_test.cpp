// Exported functions become names at load.
#include <gtest/gtest.h>

#include <functional>

#include "core/image/exports.h"
#include "core/image/image_info.h"
#include "core/names/comment_container.h"
#include "../pe_builder.h"

namespace ryx {
namespace {

using test::PeBuilder;
using Names = std::vector<std::pair<uint32_t, std::string>>;

using test::exportingImage;

// exportNames parses the builder's bytes as "test.dll" and passes each (address, text) pair from
// exportedNames into a comment store with kReplace, so a later pair at the same address overwrites
// an earlier one. The snapshot comes back ordered by address, as the many-names test relies on.
Names exportNames(const PeBuilder& b) {
  // The block is kept in a local so its bytes outlive both the parse and the ByteReader built from
  // them.
  auto block = b.block();
  TImageInfo image;
  image.parse(block->bytes(), uint32_t(b.bytes.size()), "test.dll");
  TCommentContainer store;
  for (const auto& [address, text] : exportedNames(image, ByteReader(block->bytes(), image.fileSize))) store.add(address, text.c_str(), TCommentContainer::kReplace);
  return store.snapshot();
}

// One table row: a label, an edit applied to a fresh exporting image, and the names expected after
// loading.
struct ExportCase {
  const char* what;
  std::function<void(PeBuilder&)> change;
  Names names;
};

// PrintTo makes gtest print the row's label when a case fails.
void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.what; }

class ExportNamesTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportNamesTest, StoresTheNames) {
  // Each case starts from a fresh image, so no row's edit carries over to the next.
  PeBuilder b = exportingImage();
  GetParam().change(b);
  EXPECT_EQ(exportNames(b), GetParam().names);
}

// In the export directory at file 0x600, +20 is the function count, +24 the name count, +32 the
// name-table RVA and +36 the ordinal-table RVA. RVA 0x9000 lies outside every section. A count of
// 0x40000000 times 4 bytes wraps to 0. Ordinal names add the directory's Base.
INSTANTIATE_TEST_SUITE_P(Table, ExportNamesTest, ::testing::Values(
    ExportCase{"names, and ordinal names with Base added", [](PeBuilder&) {},
               {{0x401000, "Alpha"}, {0x401010, "Beta"}, {0x401030, "ORD: 0008"}}},
    ExportCase{"the first of two names of one function wins",
               [](PeBuilder& b) { b.u16(0x670, 0); },
               {{0x401000, "Beta"}, {0x401010, "ORD: 0006"}, {0x401030, "ORD: 0008"}}},
    ExportCase{"two functions at one address: the later replaces the earlier",
               [](PeBuilder& b) { b.u32(0x64C, 0x1000); },
               {{0x401000, "ORD: 0008"}, {0x401010, "Beta"}}},
    ExportCase{"a name outside every section ends the walk",
               [](PeBuilder& b) { b.u32(0x660, 0x9000); },
               {{0x401000, "Alpha"}}},
    ExportCase{"a name without terminator before the file end ends the walk",
               [](PeBuilder& b) { b.u32(0x660, 0x21FE).text(0x7FE, "ZZ"); },
               {{0x401000, "Alpha"}}},
    ExportCase{"an ordinal beyond the functions names nothing",
               [](PeBuilder& b) { b.u16(0x670, 9); },
               {{0x401000, "Alpha"}, {0x401010, "ORD: 0006"}, {0x401030, "ORD: 0008"}}},
    ExportCase{"a function count that wraps the table end around 32 bits",
               [](PeBuilder& b) { b.u32(0x600 + 20, 0x40000000); }, {}},
    ExportCase{"a name count that does not fit the file",
               [](PeBuilder& b) { b.u32(0x600 + 24, 0x3FFFFFF0); }, {}},
    ExportCase{"the directory too close to the file end",
               [](PeBuilder& b) { b.directory(0, 0x21E0, 0x100); }, {}},
    ExportCase{"no names: the name tables may be missing",
               [](PeBuilder& b) { b.u32(0x600 + 24, 0).u32(0x600 + 32, 0x9000).u32(0x600 + 36, 0); },
               {{0x401000, "ORD: 0005"}, {0x401010, "ORD: 0006"}, {0x401030, "ORD: 0008"}}},
    ExportCase{"names whose table does not map",
               [](PeBuilder& b) { b.u32(0x600 + 32, 0x9000); }, {}},
    ExportCase{"not a PE file", [](PeBuilder& b) { b.text(0x80, "NE"); }, {}}));

// A crafted directory with a million functions and names stays linear: a
// search per function would take minutes here.
TEST(ExportNamesTest, ManyNamesLoadInOnePass) {
  // n is 2^20, which is 1,048,576 functions and as many names.
  const uint32_t n = 1 << 20;
  // The file holds 0x400 header bytes, then 10 bytes per entry (4 function, 4 name, 2 ordinal),
  // then 0x100 for the directory and the shared name.
  PeBuilder b(0x400 + 10 * n + 0x100);
  b.pe(0x80, 0x400000, 0x1000, 1);
  // The one section maps RVA 0x1000 to file 0x400, so RVA r sits at file r - 0xC00. This is why
  // every table write below subtracts 0xC00.
  b.section(0, ".edata", 0x1000, 10 * n + 0x100, 0x400, 10 * n + 0x100);
  b.directory(0, 0x1000, 40);
  // The tables start at RVA 0x1040, behind the 40-byte directory and the name at RVA 0x1030.
  const uint32_t functions = 0x1040, names = functions + 4 * n, ordinals = names + 4 * n;
  b.u32(0x400 + 20, n).u32(0x400 + 24, n);
  b.u32(0x400 + 28, functions).u32(0x400 + 32, names).u32(0x400 + 36, ordinals);
  b.text(0x400 + 0x30, "f");
  for (uint32_t i = 0; i < n; ++i) {
    // Function i sits at RVA 0x1000 + n - i, so addresses fall from 0x401000 + n down to 0x401001.
    b.u32(functions - 0xC00 + 4 * i, 0x1000 + n - i);  // descending addresses
    b.u32(names - 0xC00 + 4 * i, 0x1030);
    // Name i maps to function n-1-i, at RVA 0x1001 + i. The name and function tables therefore run
    // in opposite orders.
    b.u16(ordinals - 0xC00 + 2 * i, uint16_t(n - 1 - i));
  }
  Names got = exportNames(b);
  // All n names share the text "f" but sit at distinct addresses, so none replaces another.
  ASSERT_EQ(got.size(), size_t(n));
  EXPECT_EQ(got.front().first, 0x401001u);
  EXPECT_EQ(got.back().first, 0x401000u + n);
}

}  // namespace
}  // namespace ryx

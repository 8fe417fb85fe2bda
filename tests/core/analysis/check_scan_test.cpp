// The reference scan's rules on small hand-made images: which instructions
// are jump and call references, uses of imports through thunks, identifier
// uses and their kinds, the exhaustive mode, and the summary.
#include <gtest/gtest.h>

#include "scan_image_builder.h"

namespace ryx {
namespace {

using test::code;
using test::kText;
using JC = std::vector<std::pair<uint32_t, uint32_t>>;  // target, source

JC jumpsAndCalls(const TRefTables& t) {
  JC out;
  for (const TJCRef& r : t.JCRefs()->records()) out.emplace_back(r.target, r.source);
  return out;
}

struct CodeCase {
  const char* what;
  const char* bytes;  // at the start of .text; the rest is zero
  bool extreme;
  JC references;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.what; }

class CodeReferenceTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CodeReferenceTest, Table) {
  test::PeBuilder b = test::scanImage();
  code(b, kText, GetParam().bytes);
  EXPECT_EQ(jumpsAndCalls(test::scan(b, GetParam().extreme)->tables), GetParam().references);
}

INSTANTIATE_TEST_SUITE_P(Rules, CodeReferenceTest, ::testing::Values(
    CodeCase{"call rel32", "E8 00 00 00 00", false, {{0x405, 0x400}}},
    CodeCase{"call with an operand-size prefix", "66 E8 00 00", false, {}},
    CodeCase{"jz rel32", "0F 84 10 00 00 00", false, {{0x416, 0x400}}},
    CodeCase{"jmp to itself", "EB FE", false, {{0x400, 0x400}}},
    CodeCase{"jump through memory", "FF 25 C0 20 40 00", false, {}},
    CodeCase{"jump behind a size prefix", "66 74 00", false, {}},
    CodeCase{"a segment prefix the decoder shows as db leaves the jump", "2E 74 00", false, {{0x403, 0x401}}},
    CodeCase{"loop is no reference", "E2 FE", false, {}},
    CodeCase{"sorted by target, then source", "EB 02 EB FC E8 F7 FF FF FF", false,
             {{0x400, 0x402}, {0x400, 0x404}, {0x404, 0x400}}},
    CodeCase{"a call hidden in an immediate: normal mode", "B8 E8 00 00 00 00", false, {}},
    CodeCase{"a call hidden in an immediate: exhaustive mode", "B8 E8 00 00 00 00", true, {{0x406, 0x401}}}));

TEST(CheckScanTest, ImportUsesThroughThunks) {
  test::PeBuilder b = test::scanImage();
  code(b, kText, "FF 15 C0 20 40 00");  // 400 call [slot]
  code(b, 0x406, "E8 75 00 00 00");     // 406 call thunk (480)
  code(b, 0x40B, "EB F9");              // 40B jmp 406: to a call of the thunk
  code(b, 0x40D, "68 80 10 40 00");     // 40D push thunk's address
  code(b, 0x480, "FF 25 C0 20 40 00");  // 480 the thunk
  auto s = test::scan(b);
  const TImpRefs& imports = *s->tables.ImpRefs();
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_EQ(imports[0].iatAddress, test::kSlot);
  EXPECT_EQ(imports[0].moduleNameOffset, 0x640u);
  EXPECT_EQ(imports[0].nameOffset, 0x702u);
  EXPECT_EQ(imports[0].refs, (std::vector<TMInt>{0x400, 0x406, 0x40B, 0x40D, 0x480}));
  EXPECT_EQ(jumpsAndCalls(s->tables), (JC{{0x406, 0x40B}, {0x480, 0x406}}));
  EXPECT_EQ(findImpRefBySite(imports, 0x40B), &imports[0]);
  EXPECT_EQ(findImpRefBySite(imports, 0x40C), nullptr);
  EXPECT_EQ(s->summary, "发现 1 导入表, 5 导入参考, 2 跳转和调用参考, 0 字符串参考, 0 菜单项参考!");
}

// A thunk that jumps through its own address (its slot lies in the code)
// would send the search round for ever; each address is searched once.
TEST(CheckScanTest, ThunkCycleEnds) {
  test::PeBuilder b = test::scanImage();
  b.u32(0x610, 0x1100);                 // the first thunk's slot: .text 500, address 401100
  code(b, 0x500, "FF 25 00 11 40 00");  // jmp [401100], itself
  auto s = test::scan(b);
  ASSERT_EQ(s->tables.ImpRefs()->size(), 1u);
  EXPECT_EQ(s->tables.ImpRefs()->at(0).refs, (std::vector<TMInt>{0x500}));
}

// Stepping back from a hit decodes forward from 48 bytes before it: the
// zero bytes in front of .text would decode across the first instructions,
// so the code here starts behind a run of nops.
constexpr uint32_t kCode = kText + 0x40;

void nopsThenCode(test::PeBuilder& b, const char* hex) {
  for (uint32_t at = kText; at < kCode; ++at) b.u8(at, 0x90);
  code(b, kCode, hex);
}

TEST(CheckScanTest, IdentifierUsesAndKinds) {
  test::PeBuilder b = test::scanImage();
  test::addResources(b, {{0x65, 0x2C1}, {0, 0x3E9}});
  nopsThenCode(b,
               "6A 65 "            // 440 push 65        string 65h, plain
               "83 E8 65 "         // 442 sub eax,65     arithmetic
               "83 F8 65 "         // 445 cmp eax,65     compares never count
               "68 C1 02 00 00 "   // 448 push 2C1       string 2C1h by its four bytes
               "25 C1 02 00 00 "   // 44D and eax,2C1    logical
               "68 E9 03 00 00");  // 452 push 3E9       menu item
  auto s = test::scan(b);
  const TIdRefs& strings = *s->tables.StrRefs();
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0].id, 0x65u);
  EXPECT_EQ(strings[0].refs, (std::vector<TMIntType>{{0x440, kPlainUse}, {0x442, kArithmeticUse}}));
  EXPECT_EQ(strings[1].id, 0x2C1u);
  EXPECT_EQ(strings[1].refs, (std::vector<TMIntType>{{0x448, kPlainUse}, {0x44D, kLogicalUse}}));
  EXPECT_EQ(findById(strings, 0x2C1), &strings[1]);
  EXPECT_EQ(findById(strings, 0x66), nullptr);
  const TIdRefs& menus = *s->tables.MenuRefs();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].id, 0x3E9u);
  EXPECT_EQ(menus[0].refs, (std::vector<TMIntType>{{0x452, kPlainUse}}));
  // The summary looks at code and import references only.
  EXPECT_EQ(s->summary, "无代码参考发现于全部! 检查该部份' 代码标志!");
}

// A hit in the zeros before the code leads back to an instruction decoded
// across the section start: it is that instruction that is examined.
TEST(CheckScanTest, SteppingBackAcrossTheSectionStart) {
  test::PeBuilder b = test::scanImage();
  test::addResources(b, {{0x65}, {}});
  code(b, kText, "6A 65 83 E8 65 E8 00 00 00 00");
  auto s = test::scan(b);
  ASSERT_EQ(s->tables.StrRefs()->size(), 1u);
  // 401 steps back to 3FF ("00 6A 65": add [edx+65],ch), so the push is missed.
  EXPECT_EQ(s->tables.StrRefs()->at(0).refs, (std::vector<TMIntType>{{0x402, kArithmeticUse}}));
  EXPECT_EQ(s->summary, "发现 0 导入表, 0 导入参考, 1 跳转和调用参考, 1 字符串参考, 0 菜单项参考!");
}

TEST(CheckScanTest, SignExtendedMenuIds) {
  test::PeBuilder b = test::scanImage();
  test::addResources(b, {{}, {0xFFF0}});
  nopsThenCode(b, "68 F0 FF FF FF");  // push FFFFFFF0
  auto s = test::scan(b);
  ASSERT_EQ(s->tables.MenuRefs()->size(), 1u);
  EXPECT_EQ(s->tables.MenuRefs()->at(0).id, 0xFFFFFFF0u);
}

TEST(CheckScanTest, NoCodeFlagsMeansNoReferences) {
  test::PeBuilder b = test::scanImage();
  b.section(0, ".text", 0x1000, 0x200, 0x400, 0x200, 0x40000040);
  code(b, kText, "FF 15 C0 20 40 00 E8 00 00 00 00");
  auto s = test::scan(b);
  EXPECT_EQ(s->tables.JCRefs()->count(), 0u);
  EXPECT_TRUE(s->tables.ImpRefs()->empty());
  EXPECT_EQ(s->summary, "无代码参考发现于全部! 检查该部份' 代码标志!");
}

// Gauge steps of 2 x (length / 150) bytes would be 0 below 150 bytes.
TEST(CheckScanTest, TinyCodeSections) {
  test::PeBuilder b = test::scanImage();
  b.section(0, ".text", 0x1000, 0x2, 0x400, 0x2, 0x60000020);
  code(b, kText, "EB FE");
  EXPECT_EQ(jumpsAndCalls(test::scan(b)->tables), (JC{{0x400, 0x400}}));
  b.section(0, ".text", 0x1000, 0, 0x400, 0, 0x60000020);
  EXPECT_EQ(test::scan(b)->tables.JCRefs()->count(), 0u);
}

TEST(CheckScanTest, FileWithoutPeHeaderIsScannedWhole) {
  test::PeBuilder b(0x40);
  code(b, 0x10, "E8 00 00 00 00");
  auto s = test::scan(b);
  EXPECT_EQ(jumpsAndCalls(s->tables), (JC{{0x15, 0x10}}));
  EXPECT_TRUE(s->tables.ImpRefs()->empty());
}

// A long run of prefix bytes whose one repeat prefix makes every start in it
// undecodable: both modes decode at every byte of the run (reading it once)
// and find the call behind it.
TEST(CheckScanTest, LongPrefixRuns) {
  constexpr uint32_t kRun = 256 * 1024, kAt = 0x10;
  test::PeBuilder b(kAt + kRun + 0x20);
  const uint8_t kPattern[] = {0x66, 0xF0, 0x2E, 0x67, 0xF3, 0x3E, 0x66, 0x64};
  for (uint32_t i = 0; i < kRun; ++i) b.u8(kAt + i, kPattern[i % 8] == 0xF3 && i + 8 < kRun ? 0xF0 : kPattern[i % 8]);
  code(b, kAt + kRun, "E8 00 00 00 00");
  for (bool extreme : {false, true})
    EXPECT_EQ(jumpsAndCalls(test::scan(b, extreme)->tables), (JC{{kAt + kRun + 5, kAt + kRun}})) << extreme;
}

// Hostile headers: the walks stay inside the file and end the phase.
TEST(CheckScanTest, HostileDirectories) {
  for (uint32_t rva : {0x2000u - 0x10u, 0x23F0u, 0x9000u, 0xFFFFFFF0u}) {
    test::PeBuilder b = test::scanImage();
    test::addResources(b, {{0x65}, {0x3E9}});
    b.directory(1, rva, 40);
    b.directory(2, rva, 40);
    b.section(1, ".data", 0x2000, 0x400, 0x600, 0xFFFFF000, 0xC0000040);
    code(b, kText, "6A 65 E8 00 00 00 00");
    auto s = test::scan(b);
    EXPECT_EQ(s->tables.JCRefs()->count(), 1u) << std::hex << rva;
  }
}

}  // namespace
}  // namespace ryx

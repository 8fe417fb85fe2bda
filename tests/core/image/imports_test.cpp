// The import model: reading the directory, and the tracer's lookups.
#include <gtest/gtest.h>

#include <string>

#include "core/image/image_info.h"
#include "core/image/import_registry.h"
#include "../pe_builder.h"

namespace ryx {
namespace {

using test::PeBuilder;
using test::standardImage;

// .data at RVA 0x2000 holds the import directory (file 0x600); descriptors
// are written at `at`, names and tables behind them.
struct ImportWriter {
  // The builder that the writer edits in place; every write lands in its byte array.
  PeBuilder& b;
  // Maps a file offset inside .data to its RVA. For example, file 0x680 becomes 0x680 - 0x600 +
  // 0x2000 = 0x2080.
  uint32_t rva(uint32_t file) const { return file - 0x600 + 0x2000; }
  // Fills only the lookup, name and first-thunk fields of a 20-byte descriptor, at offsets 0, 12
  // and 16. The other two fields keep whatever the builder already holds.
  void descriptor(uint32_t at, uint32_t lookup, uint32_t name, uint32_t firstThunk) {
    b.u32(at, lookup).u32(at + 12, name).u32(at + 16, firstThunk);
  }
  // Writes a hint of 0 and then the name two bytes further on. The lookup entries point at this
  // hint, not at the name.
  void hintName(uint32_t at, const char* name) { b.u16(at, 0).text(at + 2, name); }
};

// Keeps the block alive because info and imports are read from its bytes. A reused Parsed keeps
// its registry, so a second parse() shows what survives a re-read.
struct Parsed {
  std::unique_ptr<TFileBlock> block;
  TImageInfo info;
  TImportRegistry imports;
  // The order matters: readFrom needs the parsed headers in info and the file size for the
  // reader's bounds.
  void parse(const PeBuilder& b) {
    block = b.block();
    info.parse(block->bytes(), uint32_t(b.bytes.size()), "test.exe");
    imports.readFrom(info, ByteReader(block->bytes(), info.fileSize));
  }
};

// KERNEL32.dll: ExitProcess, ordinal 5; USER32.dll: ordinal 1, a name RVA
// outside every section.
PeBuilder twoModules() {
  PeBuilder b = standardImage();
  // Directory entry 1 points at RVA 0x2000 and spans 60 bytes, which is room for three 20-byte
  // descriptors. Only the first two are written here.
  b.directory(1, 0x2000, 60);
  ImportWriter w{b};
  // KERNEL32 has its lookup table at file 0x680, its name at 0x640 and its import address table at
  // 0x6C0.
  w.descriptor(0x600, w.rva(0x680), w.rva(0x640), w.rva(0x6C0));
  w.descriptor(0x614, w.rva(0x690), w.rva(0x650), w.rva(0x6D0));
  b.text(0x640, "KERNEL32.dll").text(0x650, "USER32.dll");
  // 0x2100 is the RVA of the hint/name at file 0x700. The high bit in 0x80000005 marks an import
  // by ordinal 5.
  b.u32(0x680, w.rva(0x700)).u32(0x684, 0x80000005);
  // USER32 imports ordinal 1, then an RVA of 0x9999, which falls in no section.
  b.u32(0x690, 0x80000001).u32(0x694, 0x00009999);
  w.hintName(0x700, "ExitProcess");
  // Only the first IAT slot is filled. Slot 0x6C4 is left unwritten, and NamesBySlotAndByValue
  // expects it to resolve to nothing.
  b.u32(0x6C0, w.rva(0x700));  // the import address table holds the file's values
  return b;
}

// Functions come out sorted by value: 0x2100, then 0x9999, then the two ordinals with their high
// bit set. Each keeps the pseudo base of its module.
TEST(ImportsTest, ReadsModulesAndFunctionsInKeyOrder) {
  Parsed p;
  p.parse(twoModules());
  const TImportRegistry& m = p.imports;
  ASSERT_EQ(m.modules().size(), 2u);
  // Module bases are handed out in reading order, starting at 0xD0121000 and stepping by 0x1000.
  EXPECT_EQ(m.modules()[0].base, 0xD0121000u);
  EXPECT_EQ(m.modules()[0].name, "KERNEL32.dll");
  EXPECT_EQ(m.modules()[1].base, 0xD0122000u);
  EXPECT_EQ(m.modules()[1].name, "USER32.dll");
  struct Want { uint32_t value, module; const char* name; };
  // A name RVA that cannot be read still yields an entry, named by a message that carries the
  // value in hex.
  const Want want[] = {{0x00002100, 0xD0121000, "ExitProcess"},
                       {0x00009999, 0xD0122000, "不合法函数名称地址: 00009999"},
                       {0x80000001, 0xD0122000, "ORD: 0001"},
                       {0x80000005, 0xD0121000, "ORD: 0005"}};
  ASSERT_EQ(m.functions().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(m.functions()[i].value, want[i].value) << i;
    EXPECT_EQ(m.functions()[i].moduleBase, want[i].module) << i;
    EXPECT_EQ(m.functions()[i].name, want[i].name) << i;
    EXPECT_TRUE(m.functions()[i].fromFile) << i;
  }
}

TEST(ImportsTest, NamesBySlotAndByValue) {
  Parsed p;
  p.parse(twoModules());
  char module[80], name[80];
  // 0x4020C0 is RVA 0x20C0 above the image base 0x400000. That is file 0x6C0, KERNEL32's first IAT
  // slot, which holds 0x2100 and so gives ExitProcess.
  ASSERT_TRUE(p.imports.importNameAt(p.info, ByteReader(p.block->bytes(), p.info.fileSize), 0x4020C0, module, sizeof module, name, sizeof name));
  EXPECT_STREQ(module, "KERNEL32.dll");
  EXPECT_STREQ(name, "ExitProcess");
  // Buffers of 4 and 5 bytes cut "USER32.dll" to "USE" and "ORD: 0001" to "ORD:", each keeping its
  // terminator.
  ASSERT_TRUE(p.imports.importNameOf(p.info, 0x80000001, module, 4, name, 5));  // cut to the buffers
  EXPECT_STREQ(module, "USE");
  EXPECT_STREQ(name, "ORD:");
  // No descriptor imports ordinal 2, so the lookup by value fails.
  EXPECT_FALSE(p.imports.importNameOf(p.info, 0x80000002, module, 80, name, 80));
  EXPECT_FALSE(p.imports.importNameAt(p.info, ByteReader(p.block->bytes(), p.info.fileSize), 0x4020C4, module, 80, name, 80));   // slot holds 0
  // RVA 0x27FE is file 0x7FE. A dword read there would end at 0x802, past the file's end at 0x800.
  EXPECT_FALSE(p.imports.importNameAt(p.info, ByteReader(p.block->bytes(), p.info.fileSize), 0x4027FE, module, 80, name, 80));   // dword would leave the file
  EXPECT_FALSE(p.imports.importNameAt(p.info, ByteReader(p.block->bytes(), p.info.fileSize), 0x409000, module, 80, name, 80));   // no section
}

// Both modules now import ordinal 1. The name lookup still gives "ORD: 0001", and both entries are
// kept, so the count stays at 4.
TEST(ImportsTest, ModulesImportingTheSameOrdinalShareAValue) {
  PeBuilder b = twoModules();
  b.u32(0x684, 0x80000001);
  Parsed p;
  p.parse(b);
  char module[80], name[80];
  ASSERT_TRUE(p.imports.importNameOf(p.info, 0x80000001, module, 80, name, 80));
  EXPECT_STREQ(name, "ORD: 0001");
  EXPECT_EQ(p.imports.functions().size(), 4u);
}

// A name already read from the file returns its file value whatever module base is passed. A base
// that belongs to no module returns 0 and adds nothing. New names get pseudo addresses from
// 0x0B017384, 19 apart. Asking for the same name again returns the same address, and the lookups
// mark the module as used by the tracer.
TEST(ImportsTest, ResolveImportForTheTracer) {
  Parsed p;
  p.parse(twoModules());
  TImportRegistry& m = p.imports;
  EXPECT_EQ(m.resolveImport(0xD0122000, "ExitProcess"), 0x2100u);  // the file's entry, any module
  EXPECT_EQ(m.resolveImport(0xDEAD0000, "GetProcAddress"), 0u);     // no such module
  EXPECT_EQ(m.functions().size(), 4u);
  EXPECT_EQ(m.resolveImport(0xD0122000, "MessageBoxA"), 0x0B017384u);
  EXPECT_EQ(m.resolveImport(0xD0122000, "MessageBoxW"), 0x0B017384u + 19);
  EXPECT_EQ(m.resolveImport(0xD0122000, "MessageBoxA"), 0x0B017384u);
  EXPECT_TRUE(m.modules()[1].tracerUsed);
  // A new module name gets the next free base; an existing name returns its own base.
  EXPECT_EQ(m.findOrAddModule("GDI32.dll", true), 0xD0123000u);
  EXPECT_EQ(m.findOrAddModule("KERNEL32.dll", true), 0xD0121000u);
  EXPECT_EQ(m.findOrAddModule("kernel32.dll", false), 0xD0124000u);  // names compare case-sensitively

  // A re-parse (after a memory change) reads the file again and keeps what
  // the tracer added, with its pseudo addresses and bases.
  p.parse(twoModules());
  ASSERT_EQ(m.modules().size(), 3u);
  EXPECT_EQ(m.modules()[0].name, "KERNEL32.dll");
  EXPECT_EQ(m.modules()[1].name, "USER32.dll");
  EXPECT_EQ(m.modules()[1].base, 0xD0122000u);
  EXPECT_EQ(m.modules()[2].name, "GDI32.dll");
  EXPECT_EQ(m.functions().size(), 6u);
  char module[80], name[80];
  ASSERT_TRUE(m.importNameOf(p.info, 0x0B017384 + 19, module, 80, name, 80));
  EXPECT_STREQ(module, "USER32.dll");
  EXPECT_STREQ(name, "MessageBoxW");
  EXPECT_EQ(m.resolveImport(0xD0121000, "Sleep"), 0x0B017384u + 38);
}

// Parsing an image with no import directory drops every entry read from the file. Only USER32 and
// MessageBoxA, both added by the tracer, remain.
TEST(ImportsTest, FileWithoutImportsDropsTheOldFilesEntries) {
  Parsed p;
  p.parse(twoModules());
  p.imports.resolveImport(0xD0122000, "MessageBoxA");
  p.parse(standardImage());
  ASSERT_EQ(p.imports.modules().size(), 1u);
  EXPECT_EQ(p.imports.modules()[0].name, "USER32.dll");
  ASSERT_EQ(p.imports.functions().size(), 1u);
  EXPECT_EQ(p.imports.functions()[0].name, "MessageBoxA");
  char module[80], name[80];
  // The pseudo address does not resolve, because this image has no imports.
  EXPECT_FALSE(p.imports.importNameOf(p.info, 0x0B017384, module, 80, name, 80));  // no imports in this image
}

// Each case edits twoModules, then lists the module names and the number of functions that the
// walk must produce.
struct WalkCase {
  const char* what;
  std::function<void(PeBuilder&)> change;
  std::vector<std::string> modules;
  size_t functions;
};

// Lets gtest print the case's description instead of a dump of its bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.what; }

class ImportWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ImportWalkTest, StaysInsideItsBounds) {
  PeBuilder b = twoModules();
  GetParam().change(b);
  Parsed p;
  p.parse(b);
  std::vector<std::string> names;
  for (const TImportedModule& m : p.imports.modules()) names.push_back(m.name);
  EXPECT_EQ(names, GetParam().modules);
  EXPECT_EQ(p.imports.functions().size(), GetParam().functions);
}

// A module name of 100 characters, longer than the 79 that a module name keeps.
const std::string k100(100, 'm');

// The two descriptors as the last bytes of .data, with no zero descriptor behind.
void moveDescriptorsToTheSectionEnd(PeBuilder& b) {
  // Copies the 40 descriptor bytes to 0x7D8, so they end exactly at .data's raw end at 0x800. The
  // directory moves to the matching RVA 0x21D8.
  for (uint32_t i = 0; i < 40; ++i) b.u8(0x7D8 + i, b.bytes[0x600 + i]);
  b.directory(1, 0x21D8, 40);
}

// In "lookup table falls back", USER32 contributes only the single ordinal 9 from its thunk table,
// giving 3 functions. A name RVA of 0x7000 drops USER32 entirely. A lookup RVA of 0x7000 with no
// first thunk keeps the module but adds none of its functions.
INSTANTIATE_TEST_SUITE_P(Table, ImportWalkTest, ::testing::Values(
    WalkCase{"long module name cut to 79",
             [](PeBuilder& b) { b.text(0x720, k100.c_str()).u32(0x614 + 12, 0x2120); },
             {"KERNEL32.dll", k100.substr(0, 79)}, 4},
    WalkCase{"lookup table falls back to the first thunk",
             [](PeBuilder& b) { b.u32(0x614, 0); b.u32(0x6D0, 0x80000009); },
             {"KERNEL32.dll", "USER32.dll"}, 3},
    WalkCase{"name field outside every section skips the descriptor",
             [](PeBuilder& b) { b.u32(0x614 + 12, 0x7000); },
             {"KERNEL32.dll"}, 2},
    WalkCase{"lookup table outside the file adds the module only",
             [](PeBuilder& b) { b.u32(0x614, 0x7000); b.u32(0x614 + 16, 0); },
             {"KERNEL32.dll", "USER32.dll"}, 2},
    WalkCase{"no terminating descriptor: ends with the section", moveDescriptorsToTheSectionEnd,
             {"KERNEL32.dll", "USER32.dll"}, 4},
    WalkCase{"lookup table without its zero ends with its section",
             [](PeBuilder& b) {
               // RVA 0x2178 is file 0x778.
               b.u32(0x614, 0x2178);  // USER32's table at file 0x778
               // The table fills .data to its end with no zero entry: (0x800 - 0x778) / 4 = 34
               // ordinals, plus KERNEL32's 2.
               for (uint32_t at = 0x778; at < 0x800; at += 4) b.u32(at, 0x80000001);
             },
             {"KERNEL32.dll", "USER32.dll"}, 2 + (0x800 - 0x778) / 4},
    WalkCase{"section claims raw data beyond the file end",
             [](PeBuilder& b) {
               // Rewrites .data's header to claim 0x100000 raw bytes starting at 0x600, far beyond
               // the file. The walk must still stop at the file's end.
               b.section(1, ".data", 0x2000, 0x300, 0x600, 0x100000, 0xC0000040);
               moveDescriptorsToTheSectionEnd(b);
             },
             {"KERNEL32.dll", "USER32.dll"}, 4}));

}  // namespace
}  // namespace ryx

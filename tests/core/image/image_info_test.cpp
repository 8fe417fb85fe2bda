/*
 * These tests check the image model TImageInfo by building PE, DOS and raw files with PeBuilder,
 * parsing them, and reading back the header flags, section table, entry point, data directories,
 * relocations and TLS callbacks. They also check the conversions between file offsets, RVAs and
 * memory addresses. A parameterized table covers one header quirk per case. Standalone tests cover
 * reparsing, display addresses, a section table cut inside a header, directory counts, PE32+
 * refusal, and hostile headers whose reads must stay inside the exact-size buffer. The standard
 * image has .text at RVA 0x1000 (virtual 0x180) from file 0x400 and .data at RVA 0x2000 (virtual
 * 0x300) from file 0x600, each 0x200 raw bytes, in a 0x800-byte file with base 0x400000.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/document/status_texts.h"
#include "core/image/image_info.h"
#include "../pe_builder.h"
#include "../prompt_recorder.h"

namespace ryx {
namespace {

using test::PeBuilder;
using test::standardImage;

// Parsed keeps the block beside the model parsed from its bytes, so both share one lifetime while
// a test uses info.
struct Parsed {
  std::unique_ptr<TFileBlock> block;
  TImageInfo info;
};

std::unique_ptr<Parsed> parse(const PeBuilder& b) {
  auto p = std::make_unique<Parsed>();
  p->block = b.block();
  // The size passed is the builder's byte count, so the block's padding is not part of the file.
  p->info.parse(p->block->bytes(), uint32_t(b.bytes.size()), "test.exe");
  return p;
}

TEST(ImageInfoTest, StandardImageConversions) {
  PeBuilder b = standardImage();
  // Slot 5 is the relocation directory. RVA 0x2000 lies at file 0x600.
  b.directory(5, 0x2000, 0x10);  // relocations inside .data
  auto p = parse(b);
  const TImageInfo& m = p->info;
  EXPECT_EQ(m.isMZ, 1u);
  EXPECT_EQ(m.isPE, 1u);
  EXPECT_EQ(m.peOffset, 0x80u);
  EXPECT_EQ(m.imageBase, 0x400000u);
  EXPECT_EQ(m.sectionCount, 2);
  EXPECT_STREQ(m.sections[1].name, ".data");
  // The entry RVA 0x1010 lies 0x10 into .text, which starts at file 0x400.
  EXPECT_EQ(m.entryOffset, 0x410u);
  EXPECT_EQ(m.entryAddress, 0x401010u);
  EXPECT_EQ(m.minRawPointer, 0x400u);
  EXPECT_EQ(m.minVirtualAddress, 0x1000u);
  // imageEnd is .data's RVA 0x2000 plus its virtual size 0x300.
  EXPECT_EQ(m.imageEnd, 0x2300u);
  ASSERT_NE(m.relocations, nullptr);
  EXPECT_EQ(m.relocations->offset(), 0x600u);

  struct Conv { uint32_t rva; bool header; uint32_t offset; };
  // .text maps only within its virtual size 0x180, and .data only within its raw size 0x200. RVAs
  // below the first raw pointer 0x400 map to themselves only when the header flag is set.
  for (const Conv& c : {Conv{0x1000, false, 0x400}, Conv{0x117F, false, 0x57F},
                        Conv{0x1180, false, kNone},  // past the virtual size
                        Conv{0x2000, false, 0x600}, Conv{0x21FF, false, 0x7FF},
                        Conv{0x2200, false, kNone},  // inside virtual size, past raw data
                        Conv{0x100, true, 0x100}, Conv{0x100, false, kNone}, Conv{0x3FF, true, 0x3FF},
                        Conv{0x400, true, kNone},  // header area ends at the first raw pointer
                        Conv{0x5000, true, kNone}})
    EXPECT_EQ(m.rvaToOffset(c.rva, c.header), c.offset) << std::hex << c.rva;

  struct Back { uint32_t offset; uint32_t rva; };
  // The reverse rule uses raw sizes, so 0x5FF, past .text's virtual size, still maps. Header
  // offsets map to themselves, and the file end 0x800 maps to nothing.
  for (const Back& c : {Back{0x400, 0x1000}, Back{0x5FF, 0x11FF}, Back{0x10, 0x10}, Back{0x3FF, 0x3FF},
                        Back{0x800, kNone}})
    EXPECT_EQ(m.offsetToRva(c.offset), c.rva) << std::hex << c.offset;
  EXPECT_EQ(m.offsetToAddress(0x600), 0x402000u);
  EXPECT_EQ(m.offsetToAddress(0x900), kNone);
  EXPECT_EQ(m.sectionByOffset(0x500), &m.sections[0]);
  EXPECT_EQ(m.sectionByRva(0x2100), &m.sections[1]);
}

// Each case builds an image, parses it and checks what the model says.
struct ModelCase {
  const char* what;
  std::function<PeBuilder()> build;
  std::function<void(const TImageInfo&)> check;
};

class ImageModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ImageModelTest, Model) {
  auto p = parse(GetParam().build());
  GetParam().check(p->info);
}

const ModelCase kModelCases[] = {
    {"63-byte file: neither DOS nor PE",
     [] { PeBuilder b(63); b.text(0, "MZ"); return b; },
     [](const TImageInfo& m) {
       // At 63 bytes the file is too short for the 64-byte DOS header. Offsets map to themselves
       // up to the file end.
       EXPECT_EQ(m.isMZ, 0u);
       EXPECT_EQ(m.isPE, 0u);
       EXPECT_EQ(m.imageBase, 0u);
       EXPECT_EQ(m.offsetToRva(62), 62u);
       EXPECT_EQ(m.offsetToAddress(10), 10u);
       EXPECT_EQ(m.offsetToAddress(63), kNone);
       EXPECT_EQ(m.entryOffset, kNone);
     }},
    {"no MZ signature: raw file",
     [] { PeBuilder b(0x200); b.text(0, "ZM"); return b; },
     [](const TImageInfo& m) {
       EXPECT_EQ(m.isMZ, 0u);
       // Without MZ the whole file is a raw area where RVA equals offset, up to the file end.
       EXPECT_EQ(m.rvaToOffset(0x1FF, true), 0x1FFu);
       EXPECT_EQ(m.rvaToOffset(0x200, true), kNone);
     }},
    {"DOS image: 2 paragraphs, cs 0, ip 0x10",
     [] { PeBuilder b(0x100); b.dos(2, 0x10, 0); return b; },
     [](const TImageInfo& m) {
       // The header is 2 paragraphs (32 bytes) and the entry is 32 + cs*16 + ip = 0x30. Addresses
       // count from the load module, so the base is -32 and 0x30 maps to 0x10.
       EXPECT_EQ(m.isMZ, 1u);
       EXPECT_EQ(m.isPE, 0u);
       EXPECT_EQ(m.dosHeaderSize, 32u);
       EXPECT_EQ(m.entryOffset, 0x30u);
       EXPECT_EQ(m.dosEntryOffset, 0x30u);
       EXPECT_EQ(m.entryAddress, 0x10u);
       EXPECT_EQ(m.imageBase, uint32_t(-32));
       EXPECT_EQ(m.offsetToAddress(0x30), 0x10u);
     }},
    {"DOS entry behind the end of the file",
     [] { PeBuilder b(0x100); b.dos(2, 0, 0x10); return b; },
     [](const TImageInfo& m) {
       // Here cs is 0x10, so the entry would be 32 + 0x100 = 0x120, past the 0x100-byte file. The
       // file is then not taken as DOS.
       EXPECT_EQ(m.isMZ, 0u);
       EXPECT_EQ(m.entryOffset, kNone);
       EXPECT_EQ(m.imageBase, 0u);
     }},
    {"NumberOfSections 300 keeps the low byte (44)",
     [] {
       // 300 is 0x12C, and its low byte 0x2C gives 44 sections.
       PeBuilder b(0x1000);
       b.pe(0x80, 0x400000, 0x1000, 300);
       for (uint32_t i = 0; i < 44; ++i) b.section(i, "s", 0x1000 * (i + 1), 0x100, 0, 0);
       return b;
     },
     [](const TImageInfo& m) { EXPECT_EQ(m.sectionCount, 44); }},
    {"section table cut by the end of the file",
     [] {
       PeBuilder b = standardImage();
       // 0x86 is NumberOfSections, set to 20. The file keeps three whole headers plus 20 bytes of
       // a fourth, and only the whole ones count.
       b.u16(0x86, 20);
       b.resize(0x80 + 0x78 + 16 * 8 + 40 * 3 + 20);
       return b;
     },
     [](const TImageInfo& m) {
       EXPECT_EQ(m.sectionCount, 3);
       EXPECT_EQ(m.sections.size(), 3u);
     }},
    {"virtual size 0 is never found by RVA; raw size 0 maps to no offset",
     [] {
       PeBuilder b = standardImage();
       // .text with virtual size 0 is never found by RVA. .bss is found but has no raw bytes to
       // map.
       b.section(0, ".text", 0x1000, 0, 0x400, 0x200);
       b.section(1, ".bss", 0x2000, 0x300, 0x600, 0);
       return b;
     },
     [](const TImageInfo& m) {
       EXPECT_EQ(m.sectionByRva(0x1000), nullptr);
       EXPECT_EQ(m.sectionByRva(0x2000), &m.sections[1]);
       EXPECT_EQ(m.rvaToOffset(0x2000, true), kNone);
     }},
    {"a raw pointer of 0 closes the header area",
     [] {
       PeBuilder b = standardImage();
       // A raw pointer of 0 makes the header area empty, so RVA 0x10 no longer maps to itself.
       b.section(1, ".data", 0x2000, 0x300, 0, 0x200);
       return b;
     },
     [](const TImageInfo& m) {
       EXPECT_EQ(m.minRawPointer, 0u);
       EXPECT_EQ(m.rvaToOffset(0x10, true), kNone);
       EXPECT_EQ(m.rvaToOffset(0x1000, true), 0x400u);
     }},
    {"entry point outside every section keeps the DOS values",
     [] {
       PeBuilder b = standardImage();
       // 0x80+0x28 is the entry RVA, set to 0x9000 in no section. The DOS rule then gives the
       // 0x40-byte header plus e_ip 0x20.
       b.u32(0x80 + 0x28, 0x9000);
       b.u16(0x14, 0x20);  // e_ip
       return b;
     },
     [](const TImageInfo& m) {
       EXPECT_EQ(m.isPE, 1u);
       EXPECT_EQ(m.entryOffset, 0x40u + 0x20u);
       EXPECT_EQ(m.entryAddress, 0x20u);
     }},
    {"entry point in the header area",
     [] { PeBuilder b = standardImage(); b.u32(0x80 + 0x28, 0x200); return b; },
     [](const TImageInfo& m) {
       // An entry below the first raw pointer maps as a header offset, and its address is base +
       // 0x200.
       EXPECT_EQ(m.entryOffset, 0x200u);
       EXPECT_EQ(m.entryAddress, 0x400200u);
     }},
    {"relocation directory in no section: no table",
     [] { PeBuilder b = standardImage(); b.directory(5, 0x7000, 8); return b; },
     [](const TImageInfo& m) { EXPECT_EQ(m.relocations, nullptr); }},
    {"relocation directory longer than the file: no table",
     [] { PeBuilder b = standardImage(); b.directory(5, 0x2000, 0x1000); return b; },
     [](const TImageInfo& m) { EXPECT_EQ(m.relocations, nullptr); }},
    {"exports, imports and resources with menu and string entries",
     [] {
       PeBuilder b = standardImage();
       // Imports at RVA 0x2040 lie at file 0x640. importSectionEnd is .data's raw end, 0x600 +
       // 0x200. Resources at RVA 0x2100 lie at file 0x700.
       b.directory(0, 0x2000, 40).directory(1, 0x2040, 40).directory(2, 0x2100, 0x40);
       // Offset +14 of a resource directory is its id-entry count. The two entries follow at
       // 0x710, after the 16-byte header.
       b.u16(0x700 + 14, 2);           // resource root: two id entries
       // Type ids 4 and 6 are the standard menu and string-table types. The high bit on each
       // offset marks a subdirectory.
       b.u32(0x710, 4).u32(0x714, 0x80000020);
       b.u32(0x718, 6).u32(0x71C, 0x80000030);
       return b;
     },
     [](const TImageInfo& m) {
       EXPECT_EQ(m.hasExports, 1u);
       EXPECT_EQ(m.hasImports, 1u);
       EXPECT_EQ(m.importDirOffset, 0x640u);
       EXPECT_EQ(m.importSectionEnd, 0x800u);
       EXPECT_EQ(m.hasResourceMenus, 1u);
       EXPECT_EQ(m.hasResourceStrings, 1u);
     }},
    {"directories beyond NumberOfRvaAndSizes are ignored",
     [] {
       PeBuilder b(0x800);
       b.pe(0x80, 0x400000, 0x1010, 2, /*directoryCount=*/1);
       b.section(0, ".text", 0x1000, 0x180, 0x400, 0x200);
       b.section(1, ".data", 0x2000, 0x300, 0x600, 0x200);
       b.directory(0, 0x2000, 40);
       b.u32(0x80 + 0x78 + 0x58 + 8, 0x2040).u32(0x80 + 0x78 + 0x58 + 12, 40);  // behind the table
       return b;
     },
     [](const TImageInfo& m) {
       // With NumberOfRvaAndSizes 1, only the export slot counts, so the pair written behind the
       // table is not read as imports.
       EXPECT_EQ(m.hasExports, 1u);
       EXPECT_EQ(m.hasImports, 0u);
     }},
    {"two TLS callbacks, one outside the file",
     [] {
       PeBuilder b = standardImage();
       // Slot 9 is the TLS directory at file 0x600. Its +0x0C field holds the callback array's
       // address, 0x402020, which is file 0x620.
       b.directory(9, 0x2000, 24);
       b.u32(0x600 + 0x0C, 0x402020);  // AddressOfCallBacks
       // The array holds 0x401020 (file 0x420), then 0x409000, which lies in no section, then a
       // zero that ends it.
       b.u32(0x620, 0x401020).u32(0x624, 0x409000).u32(0x628, 0);
       return b;
     },
     [](const TImageInfo& m) {
       ASSERT_EQ(m.tlsCallbackCount, 2u);
       EXPECT_EQ(m.tlsCallbackOffsets[0], 0x420u);
       EXPECT_EQ(m.tlsCallbackOffsets[1], kNone);
       EXPECT_EQ(m.tlsCallbackSlots[0], 0x624u);
       EXPECT_EQ(m.tlsCallbackSlots[1], 0x628u);
       // Only the exact callback offset matches; one byte on gives -1.
       EXPECT_EQ(m.tlsCallbackIndex(0x420), 0);
       EXPECT_EQ(m.tlsCallbackIndex(0x421), -1);
     }},
};

// Cases are named by index, since gtest test names cannot hold the labels' spaces.
INSTANTIATE_TEST_SUITE_P(Table, ImageModelTest, ::testing::ValuesIn(kModelCases),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

// The core answers null and leaves telling the user to the window layer.
TEST(ImageInfoTest, GetSectionOutOfRangeAnswersNullSilently) {
  // The recorder catches any prompt. The out-of-range lookup must raise none.
  test::PromptRecorder recorder;
  auto p = parse(standardImage());
  EXPECT_NE(p->info.getSection(1), nullptr);
  // The standard image has two sections, so index 2 is out of range.
  EXPECT_EQ(p->info.getSection(2), nullptr);
  EXPECT_TRUE(recorder.messages.empty());
}

TEST(ImageInfoTest, ReparseReplacesEverything) {
  PeBuilder b = standardImage();
  b.directory(5, 0x2000, 0x10);
  auto p = parse(b);
  PeBuilder raw(0x80);
  auto block = raw.block();
  // A second parse into the same model must clear every field the first one set, including the
  // relocation table.
  p->info.parse(block->bytes(), 0x80, "other.bin");
  EXPECT_EQ(p->info.isPE, 0u);
  EXPECT_EQ(p->info.sectionCount, 0);
  EXPECT_EQ(p->info.relocations, nullptr);
  // With no sections there is no raw pointer, so the minimum stays kNone.
  EXPECT_EQ(p->info.minRawPointer, kNone);
  EXPECT_EQ(p->info.fileName, "other.bin");
}

TEST(ImageInfoTest, DisplayAddresses) {
  auto pe = parse(standardImage());
  const TImageInfo& m = pe->info;
  // With false the offset comes back unchanged. With true it becomes a memory address through its
  // section.
  EXPECT_EQ(m.displayAddress(0x410, false), 0x410u);
  EXPECT_EQ(m.displayAddress(0x410, true), 0x401010u);
  EXPECT_EQ(m.displayAddress(0x10, true), 0x400010u);  // header: image base + offset
  EXPECT_EQ(m.memoryAddressOf(0x610), 0x402010u);
  EXPECT_EQ(m.memoryAddressOf(0x10), 0x400010u);

  PeBuilder cut = standardImage();
  // 60 headers are counted, but the table runs past the file end.
  cut.u16(0x80 + 6, 60);  // headers counted beyond the end of the file
  auto cutImage = parse(cut);
  // .data's header comes before the cut, so 0x610 still maps. The header area needs the whole
  // table, so 0x10 gives 0.
  EXPECT_EQ(cutImage->info.memoryAddressOf(0x610), 0x402010u) << "matched before the cut";
  EXPECT_EQ(cutImage->info.memoryAddressOf(0x10), 0u) << "the cut header is reached";

  PeBuilder plain(0x300);
  for (uint8_t& byte : plain.bytes) byte = 0x90;
  // A file without MZ displays with base 0x200000.
  EXPECT_EQ(parse(plain)->info.displayAddress(0x10, true), 0x200010u);
  PeBuilder dos(0x300);
  dos.dos(2, 0, 0);
  // For a DOS image the display address is the offset itself. The load-module shift is given by
  // dosAddressShift instead.
  EXPECT_EQ(parse(dos)->info.displayAddress(0x40, true), 0x40u);
}

// The one reading of the section table serves three rules: the model keeps
// whole headers, the address rules need the part up to the raw pointer, the
// properties dialog lists every header that starts inside the file.
TEST(ImageInfoTest, SectionTableCutInsideAHeader) {
  // The second header starts at 0x1A0.
  const uint32_t second = 0x80 + 0x78 + 8 * 16 + 40;
  struct Case {
    uint32_t fileEnd;  // behind the second header's start
    size_t listed;
    bool addressPart, whole;
    uint8_t modelSections;
  };
  // At 10 bytes the header is listed but unusable. At 24 bytes it has the part up to and including
  // the raw pointer. At 40 bytes it is whole and the model counts it.
  for (const Case& c : {Case{10, 2, false, false, 1}, Case{24, 2, true, false, 1}, Case{40, 2, true, true, 2}}) {
    PeBuilder b = standardImage();
    b.resize(second + c.fileEnd);
    auto p = parse(b);
    const THeaderFields& f = p->info.fields;
    ASSERT_EQ(f.sections.size(), c.listed) << c.fileEnd;
    EXPECT_EQ(f.sections[1].headerOffset, second);
    EXPECT_EQ(f.sections[1].addressPart(), c.addressPart) << c.fileEnd;
    EXPECT_EQ(f.sections[1].whole(), c.whole) << c.fileEnd;
    EXPECT_EQ(p->info.sectionCount, c.modelSections) << c.fileEnd;
  }
}

// A directory counts when NumberOfRvaAndSizes covers it; the raw slots stay
// readable for the export rule, which ignores the count.
TEST(ImageInfoTest, DataDirectories) {
  PeBuilder b = standardImage();
  // 0x80+0x74 is NumberOfRvaAndSizes, set to 1 so that only slot 0 counts.
  b.directory(0, 0x2000, 0x28).directory(1, 0x2040, 0x14).u32(0x80 + 0x74, 1);
  auto p = parse(b);
  const TImageInfo& m = p->info;
  ASSERT_NE(m.directory(0), nullptr);
  EXPECT_EQ(m.directory(0)->size, 0x28u);
  EXPECT_EQ(m.directoryRva(0), 0x2000u);
  EXPECT_EQ(m.directory(1), nullptr);
  // The uncounted slot answers null and RVA 0, yet its raw field still holds 0x2040.
  EXPECT_EQ(m.directoryRva(1), 0u);
  EXPECT_EQ(m.fields.directories[1].rva, 0x2040u);
  // An index equal to the slot count is past the table and answers null.
  EXPECT_EQ(m.directory(THeaderFields::kDirectorySlots), nullptr);
}

// Memory addresses of a DOS program count from its load module, behind the
// header; PE images and other files shift nothing.
TEST(ImageInfoTest, DosAddressShift) {
  PeBuilder dos(0x300);
  dos.dos(2, 0, 0x10);
  auto dosImage = parse(dos);
  // The shift is the 32-byte header, but only when memory addresses are wanted.
  EXPECT_EQ(dosImage->info.dosAddressShift(true), 32u);
  EXPECT_EQ(dosImage->info.dosAddressShift(false), 0u);
  EXPECT_EQ(parse(standardImage())->info.dosAddressShift(true), 0u);
  EXPECT_EQ(parse(PeBuilder(0x300))->info.dosAddressShift(true), 0u);
}

// The RVA rule of operand references: through the raw data only, headers
// below the first section map to themselves.
TEST(ImageInfoTest, RawOffsetOfRva) {
  auto pe = parse(standardImage());
  const TImageInfo& m = pe->info;
  EXPECT_EQ(m.rawOffsetOfRva(0x1010), 0x410u);
  // RVA 0x1190 lies past .text's virtual size 0x180 but inside its raw 0x200 bytes, so it maps to
  // 0x400 + 0x190.
  EXPECT_EQ(m.rawOffsetOfRva(0x1190), 0x590u) << "behind the virtual size, inside the raw data";
  EXPECT_EQ(m.rawOffsetOfRva(0x80), 0x80u) << "header";
  EXPECT_EQ(m.rawOffsetOfRva(0x1200), kNone) << "behind the raw data";
  PeBuilder small = standardImage();
  small.resize(511);
  // A file of 511 bytes gets no mapping at all.
  EXPECT_EQ(parse(small)->info.rawOffsetOfRva(0x1010), kNone) << "below 512 bytes";
  PeBuilder dos(0x400);
  // A 64-byte DOS header whose e_lfanew points at 0x80, where no PE signature sits.
  dos.dos(4, 0, 0, 0x80);  // e_lfanew points at no PE header
  EXPECT_EQ(parse(dos)->info.rawOffsetOfRva(0x10), kNone);
}

// Hostile headers: every read must stay inside the exact-size buffer (the
// sanitizer build catches any that does not) and the answers stay sane.
TEST(ImageInfoTest, HostileHeadersStayInsideTheFile) {
  struct Hostile { const char* what; std::function<void(PeBuilder&)> edit; };
  // 0xE0000000 slots of 8 bytes make 7 * 2^32, so a 32-bit sum would add nothing. The wrapping
  // section's RVA and raw ranges both pass 2^32. A TLS directory at file 0x7F8 has 8 of its 24
  // bytes. The resource root claims 0x1FFFE entries with 16 bytes left.
  const Hostile cases[] = {
      {"e_lfanew near 4 GiB", [](PeBuilder& b) { b.u32(0x3C, 0xFFFFFFF0); }},
      {"e_lfanew negative", [](PeBuilder& b) { b.u32(0x3C, 0x80000000); }},
      {"e_lfanew at the last bytes", [](PeBuilder& b) { b.u32(0x3C, uint32_t(b.bytes.size() - 2)).text(b.bytes.size() - 2, "PE"); }},
      {"huge NumberOfRvaAndSizes", [](PeBuilder& b) { b.u32(0x80 + 0x74, 0xFFFFFFFF); }},
      {"NumberOfRvaAndSizes wrapping the section table", [](PeBuilder& b) { b.u32(0x80 + 0x74, 0xE0000000); }},
      {"sections with wrapping ranges",
       [](PeBuilder& b) { b.section(0, "w", 0xFFFFF000, 0x2000, 0xFFFFFF00, 0x1000); }},
      {"TLS callbacks up to the end of the file",
       [](PeBuilder& b) {
         b.directory(9, 0x2000, 24);
         b.u32(0x600 + 0x0C, 0x402020);
         // Every slot up to the file end holds a callback, so no zero entry ends the array.
         for (uint32_t at = 0x620; at < 0x800; at += 4) b.u32(at, 0x401000);
       }},
      {"TLS directory at the end of the file", [](PeBuilder& b) { b.directory(9, 0x21F8, 24); }},
      {"resource root with 0xFFFF+0xFFFF entries",
       [](PeBuilder& b) { b.directory(2, 0x21E0, 0x10).u16(0x7E0 + 12, 0xFFFF).u16(0x7E0 + 14, 0xFFFF); }},
      {"relocations with a size that wraps", [](PeBuilder& b) { b.directory(5, 0x2000, 0xFFFFFFF0); }},
      {"imports at the end of the file", [](PeBuilder& b) { b.directory(1, 0x21F0, 40); }},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.what);
    PeBuilder b = standardImage();
    c.edit(b);
    auto p = parse(b);
    const TImageInfo& m = p->info;
    // The model keeps at most 255 sections, the low byte of the count.
    EXPECT_LE(m.sections.size(), 255u);
    EXPECT_EQ(m.sections.size(), m.sectionCount);
    // The end is compared in 64 bits, capped at 0xFFFFFFFF.
    for (const TSection& s : m.sections)  // the image's end never wraps below a section's
      EXPECT_GE(m.imageEnd, std::min<uint64_t>(uint64_t(s.virtualAddress) + s.virtualSize, 0xFFFFFFFFu));
    EXPECT_TRUE(m.entryOffset == kNone || m.entryOffset < m.fileSize);
    // Entry offset and address are both set or both kNone.
    EXPECT_EQ(m.entryOffset == kNone, m.entryAddress == kNone);
    EXPECT_EQ(m.tlsCallbackOffsets.size(), m.tlsCallbackCount);
    for (uint32_t off : m.tlsCallbackOffsets) EXPECT_TRUE(off == kNone || off < m.fileSize);
    if (m.relocations) {
      EXPECT_LE(uint64_t(m.relocations->offset()) + m.relocations->size(), m.fileSize);
    }
    // The answers are ignored. The loop only makes both rules read at offsets spread over the
    // file.
    for (uint32_t off = 0; off < b.bytes.size(); off += 0x7F) {
      m.displayAddress(off, true);
      m.rawOffsetOfRva(off);
    }
  }
}

TEST(ImageInfoTest, DisplayAddressOfTinyFiles) {
  for (uint32_t size = 0; size < 130; ++size) {
    PeBuilder tiny(size);
    // Any file starting with MZ displays offset 0 as 0, even when too short for a DOS header.
    // Files of 0 or 1 byte get base 0x200000.
    if (size >= 2) tiny.text(0, "MZ");
    EXPECT_EQ(parse(tiny)->info.displayAddress(0, true), size >= 2 ? 0u : 0x200000u) << size;
  }
}

// A 64-bit image's fields sit elsewhere: it shows as an MZ file without PE
// header, and the load can say why.
TEST(ImageInfoTest, Pe32PlusShowsWithoutPeHeader) {
  PeBuilder b = standardImage();
  // 0x80+0x18 is the optional header's magic. 0x20B marks PE32+ and 0x10B marks PE32.
  b.u16(0x80 + 0x18, 0x20B);
  auto p = parse(b);
  EXPECT_EQ(p->info.isPE, 0u);
  EXPECT_EQ(p->info.isPE32Plus, 1u);
  EXPECT_EQ(p->info.isMZ, 1u);
  EXPECT_TRUE(p->info.sections.empty());
  EXPECT_EQ(headerNoteText(p->info), "64位 (PE32+) 文件: 不支持, 显示为无 PE 头的文件!");
  b.u16(0x80 + 0x18, 0x10B);
  p = parse(b);
  EXPECT_EQ(p->info.isPE, 1u);
  EXPECT_EQ(headerNoteText(p->info), "");
}

// One RVA maps to one offset, or to none, the same through the image model's
// two rules, also where raw pointer plus distance passes 4 GiB.
TEST(ImageInfoTest, RvaMapsAlikeThroughModelAndHeaders) {
  PeBuilder b = standardImage();
  // The raw pointer 0xFFFFFF00 plus any distance from 0x100 on passes 4 GiB.
  b.section(1, ".far", 0x2000, 0x300, 0xFFFFFF00, 0x1000);
  auto p = parse(b);
  for (uint32_t rva : {0x100u, 0x1010u, 0x2000u, 0x20FFu, 0x2100u, 0x2200u, 0x2FFFu}) {
    const uint32_t model = p->info.rvaToOffset(rva, true);
    const uint32_t headers = p->info.rawOffsetOfRva(rva);
    // Header-rule answers at or past the file end count as none, so the two rules must agree.
    EXPECT_EQ(headers < b.bytes.size() ? headers : kNone, model) << std::hex << rva;
  }
}

}  // namespace
}  // namespace ryx

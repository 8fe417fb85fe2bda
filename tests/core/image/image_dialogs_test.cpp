// What the image properties, imports and exports dialogs list.
#include <gtest/gtest.h>

#include <functional>

#include "core/analysis/import_uses.h"
#include "core/image/exports.h"
#include "core/image/image_props.h"
#include "core/image/import_list.h"
#include "../pe_builder.h"

namespace ryx {
namespace {

using test::LoadedImage;
using test::PeBuilder;


// Texts keeps only each row's display text. The checks read the data field separately.
std::vector<std::string> Texts(const std::vector<TListRow>& rows) {
  std::vector<std::string> out;
  for (const TListRow& r : rows) out.push_back(r.text);
  return out;
}

// ---- image properties

TEST(ImageProps, HeaderValuesAndSectionTable) {
  // The standard image has .text at RVA 0x1000 from file 0x400 and .data at RVA 0x2000 from file
  // 0x600, in a 0x800-byte file with base 0x400000.
  PeBuilder b = test::standardImage();
  // 0x80+0x38 and 0x80+0x3C are the PE32 SectionAlignment and FileAlignment fields. They appear
  // below as "1000" and "200".
  b.u32(0x80 + 0x38, 0x1000).u32(0x80 + 0x3C, 0x200);
  const LoadedImage image(b);
  const TImageProps p = readImageProps(image.info);
  ASSERT_TRUE(p.valid);
  // The values are shown as hex without a prefix; for example, the image base 0x400000 shows as
  // "400000".
  EXPECT_EQ(imagePropsTexts(p), (std::vector<std::string>{"2", "1010", "400000", "1000", "200", "10"}));
  ASSERT_EQ(p.sections.size(), 2u);
  EXPECT_EQ(p.sections[0].name, ".text");
  // Section headers follow the 0x78 header bytes and 16 directory slots of 8 bytes each. Each
  // header is 40 bytes, which is why the second one sits 40 further on.
  EXPECT_EQ(p.sections[0].headerOffset, 0x80u + 0x78 + 8 * 16);
  EXPECT_EQ(p.sections[1].name, ".data");
  EXPECT_EQ(p.sections[1].headerOffset, 0x80u + 0x78 + 8 * 16 + 40);

  const TSectionView data = readSectionView(image.info, p.sections[1].headerOffset);
  EXPECT_TRUE(data.valid);
  EXPECT_EQ(data.characteristics, 0xC0000040u);
  // The four texts are virtual size 0x300, RVA 0x2000, raw size 0x200 and raw pointer 0x600.
  EXPECT_EQ(std::vector<std::string>(data.texts, data.texts + 4),
            (std::vector<std::string>{"300", "2000", "200", "600"}));
}

TEST(ImageProps, NamesOfAllEightBytesAndCountsPastTheFile) {
  PeBuilder b = test::standardImage();
  // The name fills all eight bytes with no terminator and must still come out whole.
  b.section(0, "ABCDEFGH", 0x1000, 0x180, 0x400, 0x200);
  // 0x80+6 is NumberOfSections.
  b.u16(0x80 + 6, 0xFFFF);  // more headers than the file holds
  const TImageProps p = readImageProps(LoadedImage(b).info);
  EXPECT_EQ(p.sections[0].name, "ABCDEFGH");
  // Every header that starts inside the file is listed, none beyond.
  const uint32_t table = 0x80 + 0x78 + 8 * 16;
  // The table starts at 0x178, and (0x800 - 0x178 + 39) / 40 = 42. The last listed header starts
  // at 0x7E0, even though the count says 0xFFFF.
  EXPECT_EQ(p.sections.size(), size_t((0x800 - table + 39) / 40));
  EXPECT_LT(p.sections.back().headerOffset, 0x800u);
}

TEST(ImageProps, HeaderCutByTheFileEndShowsInvalid) {
  PeBuilder b = test::standardImage();
  const uint32_t second = 0x80 + 0x78 + 8 * 16 + 40;
  // The file ends 30 bytes into the second 40-byte header. The header is still listed, but its
  // view cannot be read.
  b.resize(second + 30);
  const LoadedImage image(b);
  const TImageProps p = readImageProps(image.info);
  ASSERT_EQ(p.sections.size(), 2u);
  const TSectionView v = readSectionView(image.info, p.sections[1].headerOffset);
  EXPECT_FALSE(v.valid);
  EXPECT_EQ(std::vector<std::string>(v.texts, v.texts + 4),
            (std::vector<std::string>{"Invalid", "section", "data !", ""}));
}

TEST(ImageProps, NotPortableExecutables) {
  struct Case {
    const char* what;
    std::function<void(PeBuilder&)> change;
  };
  // e_lfanew sits at 0x3C. In the last case the "PE" signature is present, but the header that
  // follows it runs past the 0x800-byte file.
  const Case cases[] = {
      {"no MZ", [](PeBuilder& b) { b.text(0, "ZM"); }},
      {"no PE", [](PeBuilder& b) { b.text(0x80, "NE"); }},
      {"e_lfanew 0", [](PeBuilder& b) { b.u32(0x3C, 0); }},
      {"e_lfanew negative", [](PeBuilder& b) { b.u32(0x3C, 0x80000080); }},
      {"header behind the file end", [](PeBuilder& b) { b.u32(0x3C, 0x800 - 0x78).text(0x800 - 0x78, "PE"); }},
  };
  for (const Case& c : cases) {
    PeBuilder b = test::standardImage();
    c.change(b);
    EXPECT_FALSE(readImageProps(LoadedImage(b).info).valid) << c.what;
  }
}

TEST(ImageProps, ApplyKeepsTheBitsTheDialogDoesNotShow) {
  struct Case {
    uint32_t shown, ticked, written;
  };
  // Bits inside the dialog's shown set come from the ticked value, and all others keep their shown
  // value. The last row pins that set: 0xFFFFFFFF with nothing ticked leaves 0x1FFFFF1F, so the
  // shown set is 0xE00000E0.
  const Case cases[] = {
      {0x60000020, 0x60000020, 0x60000020},  // nothing changed
      {0x60500020, 0x60000020, 0x60500020},  // an alignment value stays
      {0x60500020, 0xE0000020, 0xE0500020},  // writable ticked
      {0xC2000040, 0x40000040, 0x42000040},  // discardable stays, writable cleared
      {0x0000000F, 0x00000000, 0x0000000F},  // no box ticked
      {0xFFFFFFFF, 0x00000000, 0x1FFFFF1F},
  };
  for (const Case& c : cases) EXPECT_EQ(appliedCharacteristics(c.shown, c.ticked), c.written) << std::hex << c.shown;
  uint32_t all = 0;
  // The union of the checkbox bits must equal the shown mask, so no box falls outside what apply
  // rewrites.
  for (uint32_t bit : kSectionFlagBits) all |= bit;
  EXPECT_EQ(all, kShownSectionFlags);
}

// ---- imports

// Three descriptors at file 0x600: USER32.dll (lookup table with a name and
// ordinal 0x10), kernel32.dll (address table only, with a name and an
// unmapped entry), USER32.dll again (one name).
PeBuilder importingImage() {
  // Import descriptors are 20 bytes each: +0 is the lookup-table RVA, +12 the name RVA and +16 the
  // address-table RVA. RVA 0x2xxx sits at file 0x6xx inside .data.
  PeBuilder b = test::standardImage();
  // Slot 1 covers four descriptors. The fourth is all zero and ends the list.
  b.directory(1, 0x2000, 0x50);
  b.u32(0x600, 0x2080).u32(0x60C, 0x2100).u32(0x610, 0x20C0);
  b.u32(0x614, 0).u32(0x620, 0x2110).u32(0x624, 0x20D0);
  b.u32(0x628, 0x2090).u32(0x634, 0x2120).u32(0x638, 0x20E0);
  // 0x2140 points at a 2-byte hint followed by "MessageBoxA" at 0x742. 0x80000010 has the high bit
  // set, so it imports by ordinal 0x10.
  b.u32(0x680, 0x2140).u32(0x684, 0x80000010);
  b.u32(0x690, 0x2150);
  // kernel32's address table holds ExitProcess and the unmapped RVA 0x9000, which lists as the
  // address-error row.
  b.u32(0x6D0, 0x2160).u32(0x6D4, 0x9000);
  b.text(0x700, "USER32.dll").text(0x710, "kernel32.dll").text(0x720, "USER32.dll");
  b.text(0x742, "MessageBoxA").text(0x752, "AppendMenuA").text(0x762, "ExitProcess");
  return b;
}

std::vector<std::string> ModuleNames(const std::vector<TImportModuleEntry>& modules) {
  std::vector<std::string> out;
  for (const TImportModuleEntry& m : modules) out.push_back(m.name);
  return out;
}

// With false, modules come in file order with duplicates. With true, they are sorted without
// regard to case, and the two USER32.dll descriptors merge into one entry.
TEST(ImportList, ModulesInFileOrderOrSortedWithTheirDescriptorsChained) {
  PeBuilder b = importingImage();
  LoadedImage image(b);
  std::vector<TImportModuleEntry> modules;
  ASSERT_EQ(importModules(image.info, image.file(), false, modules), TImportListState::Read);
  EXPECT_EQ(ModuleNames(modules), (std::vector<std::string>{"USER32.dll", "kernel32.dll", "USER32.dll"}));
  EXPECT_EQ(Texts(importFunctions(image.info, image.file(), modules[0], false)),
            (std::vector<std::string>{"MessageBoxA", "OZ: 0010"}));
  EXPECT_EQ(Texts(importFunctions(image.info, image.file(), modules[1], false)),
            (std::vector<std::string>{"ExitProcess", "<地址错误!>"}));

  ASSERT_EQ(importModules(image.info, image.file(), true, modules), TImportListState::Read);
  EXPECT_EQ(ModuleNames(modules), (std::vector<std::string>{"kernel32.dll", "USER32.dll"}));
  ASSERT_EQ(modules[1].descriptors.size(), 2u);
  // The merged entry keeps each descriptor's own file offsets. The second descriptor is at 0x628,
  // with its name at 0x720.
  EXPECT_EQ(modules[1].descriptors[1].descriptorOffset, 0x628u);
  EXPECT_EQ(modules[1].descriptors[1].nameOffset, 0x720u);
  const std::vector<TListRow> rows = importFunctions(image.info, image.file(), modules[1], true);
  // Functions of both merged descriptors are sorted together, with names before ordinals.
  EXPECT_EQ(Texts(rows), (std::vector<std::string>{"AppendMenuA", "MessageBoxA", "OZ: 0010"}));
  // Row data is the file offset of a name text, or the raw entry (high bit included) for an
  // ordinal.
  EXPECT_EQ(rows[0].data, 0x752u);
  EXPECT_EQ(rows[2].data, 0x80000010u);
}

TEST(ImportList, BrokenDirectoriesAndTables) {
  struct Case {
    const char* what;
    std::function<void(PeBuilder&)> change;
    TImportListState state;
    std::vector<std::string> modules, firstFunctions;
  };
  // A descriptor whose name does not map is dropped, so kernel32 comes first. With no lookup table
  // the address table is read instead, and either table failing to map gives one error row.
  const Case cases[] = {
      {"no import directory", [](PeBuilder& b) { b.directory(1, 0, 0); }, TImportListState::BadDirectory, {}, {}},
      {"directory outside every section", [](PeBuilder& b) { b.directory(1, 0x9000, 0x50); },
       TImportListState::BadDirectory, {}, {}},
      {"not PE", [](PeBuilder& b) { b.text(0x80, "NE"); }, TImportListState::NotPe, {}, {}},
      {"a name that does not map is skipped", [](PeBuilder& b) { b.u32(0x60C, 0x9000); }, TImportListState::Read,
       {"kernel32.dll", "USER32.dll"}, {"ExitProcess", "<地址错误!>"}},
      {"lookup table that does not map", [](PeBuilder& b) { b.u32(0x600, 0x9000); }, TImportListState::Read,
       {"USER32.dll", "kernel32.dll", "USER32.dll"}, {"<Funcnamelist 地址错误>"}},
      {"address table that does not map", [](PeBuilder& b) { b.u32(0x600, 0).u32(0x610, 0x9000); },
       TImportListState::Read, {"USER32.dll", "kernel32.dll", "USER32.dll"}, {"<Funcaddrlist 地址错误>"}},
      {"a descriptor ending at the file end", [](PeBuilder& b) {
         // The directory is moved to file 0x7EC, so its one 20-byte descriptor ends exactly at the
         // file end. Its name and lookup RVAs point at USER32.dll and AppendMenuA.
         b.directory(1, 0x21EC, 20).u32(0x7EC, 0x2090).u32(0x7F8, 0x2120);
       }, TImportListState::Read, {"USER32.dll"}, {"AppendMenuA"}},
      {"a name running to the file end", [](PeBuilder& b) {
         // The last 16 bytes are filled with 'x' and no terminator. A name read from 0x7F2 is cut
         // at the end, giving 14 characters.
         for (uint32_t at = 0x7F0; at < 0x800; ++at) b.u8(at, 'x');
         b.u32(0x600, 0x2098).u32(0x698, 0x21F0).u32(0x69C, 0x80000001);
       }, TImportListState::Read, {"USER32.dll", "kernel32.dll", "USER32.dll"}, {"xxxxxxxxxxxxxx", "OZ: 0001"}},
      {"a lookup table running to the file end", [](PeBuilder& b) { b.u32(0x600, 0x21FC).u32(0x7FC, 0x80000001); },
       TImportListState::Read, {"USER32.dll", "kernel32.dll", "USER32.dll"}, {"OZ: 0001"}},
  };
  for (const Case& c : cases) {
    PeBuilder b = importingImage();
    c.change(b);
    LoadedImage image(b);
    std::vector<TImportModuleEntry> modules;
    EXPECT_EQ(importModules(image.info, image.file(), false, modules), c.state) << c.what;
    // An empty expectation skips that check.
    if (!c.modules.empty()) {
      EXPECT_EQ(ModuleNames(modules), c.modules) << c.what;
    }
    if (!c.firstFunctions.empty() && !modules.empty()) {
      EXPECT_EQ(Texts(importFunctions(image.info, image.file(), modules[0], false)), c.firstFunctions) << c.what;
    }
  }
}

TEST(ImportList, UsesOfTheFirstDescriptorThatHasAny) {
  PeBuilder b = importingImage();
  LoadedImage image(b);
  std::vector<TImportModuleEntry> modules;
  importModules(image.info, image.file(), true, modules);
  const TImportModuleEntry& user32 = modules[1];
  // Each reference row carries an address-table slot address, the descriptor's name offset, the
  // entry's data and the file offsets using it. 0x4020E0 is a slot in the third descriptor's
  // table, whose name is at 0x720.
  TImpRefs table{{0x4020E0, 0x720, 0x752, {0x410, 0x420}}, {0x4020C4, 0x700, 0x80000010, {0x430}}};
  const std::vector<TListRow> uses = importUses(image.info, table, user32, 0x752);
  // Each use prints its file offset, then its memory address. For example, 0x410 becomes :00401010
  // through .text.
  EXPECT_EQ(Texts(uses), (std::vector<std::string>{" 00000410  -  :00401010", " 00000420  -  :00401020"}));
  EXPECT_EQ(uses[1].data, 0x420u);
  EXPECT_EQ(Texts(importUses(image.info, table, user32, 0x80000010)),
            (std::vector<std::string>{" 00000430  -  :00401030"}));
  // The same function of another module, or a function without uses.
  EXPECT_TRUE(importUses(image.info, table, modules[0], 0x752).empty());
  EXPECT_TRUE(importUses(image.info, table, user32, 0x742).empty());
  // A row for the first USER32 descriptor (name at 0x700) is now first. Only its use is listed,
  // and the later descriptor's uses of 0x752 are not added.
  table.insert(table.begin(), TImpRef{0x4020C0, 0x700, 0x752, {0x440}});
  EXPECT_EQ(Texts(importUses(image.info, table, user32, 0x752)), (std::vector<std::string>{" 00000440  -  :00401040"}));
}

// ---- exports

// The exporting image with a name in lower case, sorted among the others
// without regard to case.
PeBuilder exportingImage() {
  // "alpha" overwrites "Alpha" at file 0x690, so the case-blind sort still puts it first.
  PeBuilder b = test::exportingImage();
  b.text(0x690, "alpha");
  return b;
}

TEST(ExportRows, SortedNamesAndOrdinalsWithTheirOffsets) {
  struct Case {
    const char* what;
    std::function<void(PeBuilder&)> change;
    TExportTables state;
    std::vector<std::string> texts;
  };
  // File 0x7FE and 0x7FF are the last bytes of the file. An unterminated name cuts the list and
  // keeps what came before. Table sizes or RVAs that wrap 32 bits yield Cut with no rows. A
  // directory running past the end, or lying in no section, counts as none.
  const Case cases[] = {
      {"names and ordinals sorted together", [](PeBuilder&) {}, TExportTables::Read,
       {"alpha", "Beta", "ORD: 0008"}},
      {"a name without terminator ends the list", [](PeBuilder& b) { b.u32(0x660, 0x21FE).text(0x7FE, "ZZ"); },
       TExportTables::Cut, {"alpha"}},
      {"a function table wrapping around 32 bits", [](PeBuilder& b) { b.u32(0x600 + 20, 0x40000000); },
       TExportTables::Cut, {}},
      {"a name count past the file", [](PeBuilder& b) { b.u32(0x600 + 24, 0xFFFFFFFF); }, TExportTables::Cut, {}},
      {"an ordinal table at the file end", [](PeBuilder& b) { b.u32(0x600 + 36, 0x21FF); }, TExportTables::Cut, {}},
      {"a function table whose RVA wraps", [](PeBuilder& b) { b.u32(0x600 + 28, 0xFFFFFFFC); }, TExportTables::Cut,
       {}},
      {"directory running past the end", [](PeBuilder& b) { b.directory(0, 0x21E0, 0x100); },
       TExportTables::NoDirectory, {}},
      {"no directory", [](PeBuilder& b) { b.directory(0, 0x9000, 0x100); }, TExportTables::NoDirectory, {}},
  };
  for (const Case& c : cases) {
    PeBuilder b = exportingImage();
    c.change(b);
    LoadedImage image(b);
    std::vector<TListRow> rows;
    EXPECT_EQ(exportRows(image.info, image.file(), rows), c.state) << c.what;
    EXPECT_EQ(Texts(rows), c.texts) << c.what;
  }
  LoadedImage image(exportingImage());
  std::vector<TListRow> rows;
  exportRows(image.info, image.file(), rows);
  ASSERT_EQ(rows.size(), 3u);
  // Row data is the function's file offset: 0x400 for RVA 0x1000 and 0x430 for RVA 0x1030.
  EXPECT_EQ(rows[0].data, 0x400u);
  EXPECT_EQ(rows[2].data, 0x430u);
  // false gives the 8-digit file offset. true gives ":" followed by 0x400000 + 0x1030.
  EXPECT_EQ(exportAddressText(image.info, rows[2].data, false), "00000430");
  EXPECT_EQ(exportAddressText(image.info, rows[2].data, true), ":00401030");
}

}  // namespace
}  // namespace ryx

// The resource readers on trees that lie: loops, counts far beyond the file,
// sizes and offsets past its end. Each walk ends, reads nothing outside the
// file, and keeps what it read before the fault.
#include <gtest/gtest.h>

#include "core/resources/menu_resources.h"
#include "core/resources/string_table.h"
#include "resource_image.h"

namespace ryx {
namespace {

using test::PeBuilder;
using test::ResourceSpec;
using test::WordBytes;

// One string block (id 1: strings 0..15) holding "A" and "BC" at 1 and 2, and
// one menu (id 1) of one item.
std::vector<ResourceSpec> soundResources() {
  WordBytes strings;
  strings.w(0).w(1).w('A').w(2).w('B').w('C');
  for (int i = 3; i < 16; ++i) strings.w(0);
  WordBytes menu;
  menu.w(0).w(0).w(0x80).w(42).text(u"Item");
  return {{6, 1, {}, strings.bytes}, {4, 1, {}, menu.bytes}};
}

constexpr uint32_t kRoot = test::kHostileRaw;
// Positions in resourceImage(soundResources()): the root's entries (menus
// first, by type), the menu directory and the string directory.
constexpr uint32_t kMenuTypeEntry = kRoot + 16, kStringTypeEntry = kRoot + 24;

uint32_t typeDirectory(const PeBuilder& b, uint32_t typeEntry) {
  uint32_t v = b.bytes[typeEntry + 4] | b.bytes[typeEntry + 5] << 8 | b.bytes[typeEntry + 6] << 16;
  return kRoot + v;
}

struct Read {
  TResourceFault stringFault, menuFault;
  size_t strings, menus, menusWithData;
};

Read readAll(const PeBuilder& b) {
  test::ScannedImage s(b);
  TStringTable table = readStringTable(s.image);
  TMenuResources menus = listMenuResources(s.image);
  size_t withData = 0;
  for (const TMenuResource& m : menus.menus) withData += m.dataOffset != 0;
  return {table.fault, menus.fault, table.strings.size(), menus.menus.size(), withData};
}

TEST(ResourceTreeTest, HostileTrees) {
  using F = TResourceFault;
  struct Case {
    const char* what;
    void (*spoil)(PeBuilder& b);
    Read expected;
  };
  const Case cases[] = {
      {"sound", [](PeBuilder&) {}, {F::None, F::None, 2, 1, 1}},
      {"no resource directory", [](PeBuilder& b) { b.directory(2, 0, 0); }, {F::NoDirectory, F::NoDirectory, 0, 0, 0}},
      {"root beyond the file", [](PeBuilder& b) { b.directory(2, 0x7FFFFFF0, 0x10); },
       {F::NoDirectory, F::NoDirectory, 0, 0, 0}},
      {"root without entries", [](PeBuilder& b) { b.u16(kRoot + 14, 0); }, {F::NoEntries, F::NoEntries, 0, 0, 0}},
      {"root counts far beyond the file: what came before the file's end stays",
       [](PeBuilder& b) { b.u16(kRoot + 12, 0xFFFF).u16(kRoot + 14, 0xFFFF); },
       {F::UnexpectedEnd, F::UnexpectedEnd, 2, 1, 1}},
      {"type directory counts far beyond the file: the walk ends at the first empty entry",
       [](PeBuilder& b) {
         b.u16(typeDirectory(b, kStringTypeEntry) + 14, 0xFFFF).u16(typeDirectory(b, kMenuTypeEntry) + 14, 0xFFFF);
       },
       {F::None, F::None, 2, 1, 1}},
      // The root read as a type directory once: its two entries are "menus"
      // 4 and 6 without data, and "block" 4 has no data entry.
      {"type directories pointing at the root: a loop read once",
       [](PeBuilder& b) { b.u32(kMenuTypeEntry + 4, 0x80000000u).u32(kStringTypeEntry + 4, 0x80000000u); },
       {F::UnexpectedEnd, F::None, 0, 2, 0}},
      {"type directory offset past the end", [](PeBuilder& b) { b.u32(kMenuTypeEntry + 4, 0xFFFFFFFF); },
       {F::None, F::UnexpectedEnd, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    PeBuilder b = test::resourceImage(soundResources());
    c.spoil(b);
    Read r = readAll(b);
    EXPECT_EQ(r.stringFault, c.expected.stringFault) << c.what;
    EXPECT_EQ(r.menuFault, c.expected.menuFault) << c.what;
    EXPECT_EQ(r.strings, c.expected.strings) << c.what;
    EXPECT_EQ(r.menus, c.expected.menus) << c.what;
    EXPECT_EQ(r.menusWithData, c.expected.menusWithData) << c.what;
  }
}

// The data entries lie behind each name's one-language directory; spoiling
// a data entry's size or RVA takes that resource's data, not the walk.
TEST(ResourceTreeTest, DataPastTheEnd) {
  struct Case {
    const char* what;
    uint32_t sizeOrRva;  // what the data entry gets
    bool rva;
    size_t strings, menusWithData;
  };
  const Case cases[] = {
      {"size past the end", 0xFFFFFFF0, false, 2, 0},
      {"size wrapping a 32-bit sum", 0xFFFFFFFF, false, 2, 0},
      {"RVA mapping nowhere", 0x7FFF0000, true, 0, 0},
  };
  for (const Case& c : cases) {
    PeBuilder b = test::resourceImage(soundResources());
    // Both resources' directories: a name entry's language directory holds
    // its one data entry 24 bytes in.
    for (uint32_t typeEntry : {kMenuTypeEntry, kStringTypeEntry}) {
      uint32_t dir = typeDirectory(b, typeEntry);
      uint32_t languages = kRoot + (b.bytes[dir + 20] | b.bytes[dir + 21] << 8);
      b.u32(languages + 24 + (c.rva ? 0 : 4), c.sizeOrRva);
    }
    Read r = readAll(b);
    EXPECT_EQ(r.strings, c.strings) << c.what;
    EXPECT_EQ(r.menus, 1u) << c.what;
    EXPECT_EQ(r.menusWithData, c.menusWithData) << c.what;
  }
}

TEST(ResourceTreeTest, StringsReachingPastTheFileEndTheirBlock) {
  WordBytes strings;
  strings.w(1).w('A').w(3).w('B').w('C').w('D').w(0x7FFF).w('E');
  for (int i = 3; i < 16; ++i) strings.w(0);
  PeBuilder b = test::resourceImage({{6, 2, {}, strings.bytes}});
  test::ScannedImage s(b);
  TStringTable table = readStringTable(s.image);
  ASSERT_EQ(table.strings.size(), 2u);
  EXPECT_EQ(table.strings[0].id, 16u);
  EXPECT_EQ(table.strings[1].id, 17u);
  EXPECT_EQ(stringText(s.image, table.strings[1]), u"BCD");
}

TEST(ResourceTreeTest, SelfReferencingRootIsReadOnce) {
  const uint32_t entries = 1000, items = 200;
  PeBuilder b = test::resourceLoopImage(entries, 4, items);
  test::ScannedImage s(b);
  TMenuResources menus = listMenuResources(s.image);
  // Each entry reads the menu's data again, until the walk's budget, a few
  // times the file's size, is spent: the list ends there.
  EXPECT_EQ(menus.fault, TResourceFault::UnexpectedEnd);
  EXPECT_LT(menus.menus.size(), size_t(entries));
  size_t read = 0;
  for (const TMenuResource& m : menus.menus)
    if (m.dataOffset) read += readMenuTemplate(s.image, m.dataOffset, m.dataSize).items.size();
  EXPECT_GE(read, size_t(items));
  EXPECT_LE(read, 2 * b.bytes.size());
}

}  // namespace
}  // namespace ryx

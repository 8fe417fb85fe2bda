// The byte menu's entries for PE and other files, what grays them, and the
// relocation entries.
#include "core/navigation/context_menus.h"

#include <gtest/gtest.h>

#include "../pe_builder.h"
#include "core/document/command_ids.h"

namespace ryx {
namespace {

std::vector<uint32_t> commands(const std::vector<TContextEntry>& m) {
  std::vector<uint32_t> out;
  for (const TContextEntry& e : m) out.push_back(e.command);
  return out;
}

std::vector<uint32_t> grayed(const std::vector<TContextEntry>& m) {
  std::vector<uint32_t> out;
  for (const TContextEntry& e : m)
    if (e.grayed) out.push_back(e.command);
  return out;
}

TEST(ContextMenus, ByteMenuOnAPeFile) {
  test::LoadedImage img(test::standardImage());
  const std::vector<TContextEntry> m = byteMenu(img.info, 0x402004, 0x800, false, false);
  EXPECT_EQ(commands(m), (std::vector<uint32_t>{196, 138, 0, 197, 198, 199, 0, 194, 19002, 19003, 0, 195, 19004,
                                                19005, 0, 191}));
  // The word is a memory address: file offset and RVA lead nowhere.
  EXPECT_EQ(grayed(m), (std::vector<uint32_t>{197, 198, 19002, 19004}));
  EXPECT_EQ(grayed(byteMenu(img.info, 0x1004, 0x800, false, false)),
            (std::vector<uint32_t>{197, 199, 19003, 19005}));
  EXPECT_EQ(grayed(byteMenu(img.info, 0x10, 0x800, false, false)),
            (std::vector<uint32_t>{199, 19003, 19005}));  // header RVA 0x10, file offset 0x10
  // Memory only a running trace holds (a .bss, the heap) can be dumped, not gone to.
  EXPECT_EQ(grayed(byteMenu(img.info, 0x7FFDE000, 0x800, false, false, false, true)),
            (std::vector<uint32_t>{197, 198, 199, 19002, 19004}));
  EXPECT_EQ(grayed(byteMenu(img.info, 0x5000, 0x800, false, false, true, false)),
            (std::vector<uint32_t>{197, 198, 199, 19003, 19005}));
}

TEST(ContextMenus, ByteMenuWithoutPeHasNoAddressEntries) {
  test::PeBuilder raw(0x300);
  test::LoadedImage img(raw);
  const std::vector<TContextEntry> m = byteMenu(img.info, 0x400, 0x300, false, false);
  EXPECT_EQ(commands(m), (std::vector<uint32_t>{196, 138, 0, 197, 0, 194, 195, 0, 191}));
  EXPECT_EQ(grayed(m), (std::vector<uint32_t>{197}));
}

TEST(ContextMenus, RelocationEntries) {
  test::LoadedImage img(test::standardImage());
  std::vector<TContextEntry> m = byteMenu(img.info, 0, 0x800, true, true);
  ASSERT_GE(m.size(), 5u);
  EXPECT_EQ(m[m.size() - 4].command, uint32_t(CM_GOTORELOCATION));
  EXPECT_EQ(m[m.size() - 3].command, uint32_t(CM_REMOVERELOCATION));
  EXPECT_FALSE(m[m.size() - 4].grayed);
  m = byteMenu(img.info, 0, 0x800, true, false);
  EXPECT_TRUE(m[m.size() - 4].grayed);
  EXPECT_TRUE(m[m.size() - 3].grayed);
}

TEST(ContextMenus, AddressAndReferenceMenus) {
  EXPECT_EQ(commands(addressColumnMenu()), (std::vector<uint32_t>{196, 0, 194, 195, 0, 19001, 191}));
  EXPECT_EQ(commands(referenceMenu()), (std::vector<uint32_t>{139, 0, 192, 193, 0, 194, 195, 0, 191}));
}

}  // namespace
}  // namespace ryx

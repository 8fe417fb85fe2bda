// Crafted images whose structures point at themselves or repeat one another:
// the scan reads each thing once, and its results stay those of the things
// read (the work growing with the file, not with the claims in it).
#include <gtest/gtest.h>

#include <new>

#include "../hostile_images.h"
#include "core/analysis/import_phase.h"
#include "core/analysis/resource_ids.h"
#include "scan_image_builder.h"

namespace ryx {
namespace {

struct Image {
  explicit Image(const test::PeBuilder& b) : loaded(b), lock(loaded.block.get()), image(loaded.info, lock.bytes()) {}
  test::LoadedImage loaded;
  TBlockLock lock;
  TScanImage image;
};

TEST(HostileScanTest, ResourceRootPointingAtItselfIsWalkedOnce) {
  const uint32_t entries = 1000;
  // Every string entry reads the one block once: 16 strings each.
  Image strings(test::resourceLoopImage(entries, 6));
  EXPECT_EQ(stringTableIds(strings.image).size(), 16u * entries);
  // Each menu entry would read the whole menu again (200,000 items): the
  // walk stops within a few times the file's size.
  const uint32_t items = 200;
  test::PeBuilder b = test::resourceLoopImage(entries, 4, items);
  Image menus(b);
  std::vector<TResourceId> ids = menuItemIds(menus.image);
  EXPECT_GE(ids.size(), size_t(items));
  EXPECT_LE(ids.size(), 2 * b.bytes.size());
  EXPECT_EQ(ids.front().id, 100u);
}

TEST(HostileScanTest, SharedLookupTableGivesItsSlotsOnce) {
  Image shared(test::sharedImportTableImage(200, 300));
  std::vector<TImportSlot> slots = importSlots(shared.image);
  ASSERT_EQ(slots.size(), 300u);
  EXPECT_EQ(slots.front().iatAddress, 0x400000 + test::hostileRva(test::kHostileRaw + 20 * 201 + 16));
  EXPECT_EQ(slots.back().nameOffset, 0x80000000u | 300);
}

TEST(HostileScanTest, LookupTableEndsWithItsSection) {
  // The table fills the last 8 bytes of .text (file 0x5F8, RVA 0x11F8);
  // .data behind it starts with the descriptor, non-zero dwords that are no
  // entries of the table.
  test::PeBuilder b = test::scanImage();
  b.u32(0x600, 0x11F8).u32(0x610, 0x11F8);
  b.u32(0x5F8, 0x80000001).u32(0x5FC, 0x80000002);
  Image image(b);
  std::vector<TImportSlot> slots = importSlots(image.image);
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[1].nameOffset, 0x80000002u);
}

TEST(HostileScanTest, EachByteOnce) {
  auto code = [](uint32_t raw, uint32_t size) { return TScanSection{raw + 0x1000, raw, size, 0x20}; };
  using Parts = std::vector<std::pair<uint32_t, uint32_t>>;  // raw, size
  struct Case {
    const char* what;
    std::vector<TScanSection> sections;
    Parts parts;
  };
  const Case cases[] = {
      {"apart", {code(0x400, 0x200), code(0x600, 0x200)}, {{0x400, 0x200}, {0x600, 0x200}}},
      {"the same twice", {code(0x400, 0x200), code(0x400, 0x200)}, {{0x400, 0x200}}},
      {"overlapping", {code(0x400, 0x200), code(0x500, 0x200)}, {{0x400, 0x200}, {0x600, 0x100}}},
      {"around two", {code(0x400, 0x100), code(0x600, 0x100), code(0x300, 0x600)},
       {{0x400, 0x100}, {0x600, 0x100}, {0x300, 0x100}, {0x500, 0x100}, {0x700, 0x200}}},
      {"inside", {code(0x400, 0x400), code(0x500, 0x100)}, {{0x400, 0x400}}},
      {"empty", {code(0x400, 0), code(0x400, 0x10)}, {{0x400, 0}, {0x400, 0x10}}},
  };
  for (const Case& c : cases) {
    Parts parts;
    for (const TScanSection& s : eachByteOnce(c.sections)) {
      EXPECT_EQ(s.virtualAddress, s.rawPointer + 0x1000) << c.what;
      parts.emplace_back(s.rawPointer, s.rawSize);
    }
    EXPECT_EQ(parts, c.parts) << c.what;
  }
}

TEST(HostileScanTest, SectionsCoveringTheFileAreScannedOnce) {
  // 0x1FF headers: the image model keeps the low byte, 255 sections, all
  // the whole file; the call at its end is found once.
  test::PeBuilder b = test::coveringSectionsImage(0x1FF);
  auto s = test::scan(b);
  const uint32_t call = uint32_t(b.bytes.size()) - 0x10;
  size_t found = 0;
  for (const TJCRef& r : s->tables.JCRefs()->records()) found += r.source == call;
  EXPECT_EQ(found, 1u);
}

TEST(HostileScanTest, RunningOutOfMemoryEndsTheScanWithTheMemoryMessage) {
  test::PeBuilder b = test::scanImage();
  TRefTables tables;
  std::string status;
  TScanCallbacks callbacks;
  callbacks.SetStatus = [&](const std::string& text) { status = text; };
  callbacks.TableReady = [](TRefTable) { throw std::bad_alloc(); };
  std::atomic<bool> stop{false};
  test::LoadedImage loaded(b);
  runCheckScan(loaded.info, loaded.block->bytes(), {}, tables, callbacks, stop);
  EXPECT_EQ(status, "不能定位内存!");
  ASSERT_NE(tables.JCRefs(), nullptr);  // every table ends, empty when unfinished
  EXPECT_NE(tables.MenuRefs(), nullptr);
}

}  // namespace
}  // namespace ryx

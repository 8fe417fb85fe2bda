// Relocation states read from a base relocation directory.
#include <gtest/gtest.h>

#include "core/listing/relocation_marks.h"
#include "listing_fixture.h"

namespace ryx::test {
namespace {

// .reloc data in .data (RVA 0x2000, file 0x600): blocks written from `words`.
ListingImage withRelocations(const std::vector<uint32_t>& blocks, uint32_t declaredSize) {
  PeBuilder b = standardImage();
  uint32_t at = 0x600;
  for (uint32_t w : blocks) b.u32(at, w), at += 4;
  b.directory(5, 0x2000, declaredSize);
  return ListingImage(b);
}

// Block header (page, size) then pairs of 16-bit entries packed in dwords.
TEST(RelocationMarksTest, States) {
  ListingImage img = withRelocations({0x1000, 12, 0x3010 | 0x0FFE << 16 | 0x3000 << 16,
                                      0x3000, 12, 0x3100 | 0x0004 << 16},
                                     24);
  TRelocationMarks marks(img.info, img.src.image);
  struct {
    uint32_t rva;
    uint8_t state;
  } cases[] = {
      {0x100F, 0}, {0x1010, 1}, {0x1011, 2}, {0x1013, 2}, {0x1014, 0},
      {0x1FFE, 1}, {0x1FFF, 2},
      {0x2000, 2}, {0x2001, 2}, {0x2002, 0},  // the dword spans into a page without a block
      {0x3100, 1}, {0x3004, 0},               // type 0 fills, and marks nothing
      {0x3FFF, 0}, {0x4000, 0}, {0x4001, 0},  // the page behind a block of its own has none
  };
  for (const auto& c : cases) EXPECT_EQ(marks.isRelocated(c.rva), c.state) << std::hex << c.rva;
}

TEST(RelocationMarksTest, AnotherBlockForTheNextPageDecides) {
  ListingImage img = withRelocations({0x1000, 12, 0x3FFE | 0x0000 << 16, 0x2000, 12, 0x3100 | 0 << 16}, 24);
  TRelocationMarks marks(img.info, img.src.image);
  EXPECT_EQ(marks.isRelocated(0x1FFE), 1);
  EXPECT_EQ(marks.isRelocated(0x2000), 0);
  EXPECT_EQ(marks.isRelocated(0x2100), 1);
}

TEST(RelocationMarksTest, ABlockLargerThanTheDirectoryEndsTheReading) {
  ListingImage img = withRelocations({0x1000, 12, 0x3010, 0x2000, 0x40, 0x3100}, 24);
  TRelocationMarks marks(img.info, img.src.image);
  EXPECT_EQ(marks.isRelocated(0x1010), 1);
  EXPECT_EQ(marks.isRelocated(0x2100), 0);
  ListingImage none(standardImage());
  EXPECT_TRUE(TRelocationMarks(none.info, none.src.image).empty());
}

// Hostile block sizes: whatever SizeOfBlock says, the walk stays inside the
// directory, never wraps around, and ends at the first block it cannot take.
TEST(RelocationMarksTest, HostileBlockSizesEndTheWalk) {
  struct {
    const char* what;
    std::vector<uint32_t> words;
    uint32_t declared;
    size_t blocks;
  } cases[] = {
      {"size below the header", {0x1000, 12, 0x3010, 0x2000, 4, 0x3100}, 24, 1},
      {"size zero would loop", {0x1000, 0, 0x3010}, 12, 0},
      {"size wraps a 32-bit sum", {0x1000, 12, 0x3010, 0x2000, 0xFFFFFFF8u, 0x3100}, 24, 1},
      {"size just past the directory", {0x1000, 13, 0x3010, 0}, 12, 0},
      {"header cut by the directory end", {0x1000, 12, 0x3010, 0x2000}, 16, 1},
      {"odd size: count rounds down", {0x1000, 11, 0x3010}, 12, 1},
  };
  for (const auto& c : cases) {
    ListingImage img = withRelocations(c.words, c.declared);
    TRelocationMarks marks(img.info, img.src.image);
    EXPECT_EQ(marks.blocks().size(), c.blocks) << c.what;
    for (const TRelocationBlock& b : marks.blocks())
      EXPECT_LE(uint64_t(b.fileOffset) + 8 + 2 * b.count, 0x600u + c.declared) << c.what;
  }
  // A directory reaching behind the file is not read at all.
  PeBuilder b = standardImage();
  b.directory(5, 0x2000, 0x300);
  ListingImage cut(b);
  EXPECT_TRUE(TRelocationMarks(cut.info, cut.src.image).empty());
}

// Where the covering entry stands in the file: the first type-3 entry that
// covers the byte, also across a page boundary into a page without a block.
TEST(RelocationMarksTest, EntryOffsets) {
  ListingImage img = withRelocations({0x1000, 16, 0x0010 | 0x3010 << 16, 0x3FFE | 0x3012 << 16,
                                      0x3000, 12, 0x3100 | 0x0004 << 16},
                                     28);
  TRelocationMarks marks(img.info, img.src.image);
  struct {
    uint32_t rva, offset;
  } cases[] = {
      {0x1010, 0x60A}, {0x1013, 0x60A}, {0x1014, 0x60E}, {0x1015, 0x60E},  // the first covering entry wins
      {0x1FFE, 0x60C}, {0x2001, 0x60C}, {0x2002, kNone},
      {0x3100, 0x618}, {0x3004, kNone}, {0x0FFF, kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(marks.entryOffset(c.rva), c.offset) << std::hex << c.rva;
  ASSERT_EQ(marks.blocks().size(), 2u);
  EXPECT_EQ(marks.blocks()[1].fileOffset, 0x610u);
  EXPECT_EQ(marks.entries().size(), 6u);
}

TEST(RelocationMarksTest, MarkedBytesInACodeLine) {
  ListingImage img = withRelocations({0x1000, 12, 0x3011, 0}, 12);
  TRelocationMarks marks(img.info, img.src.image);
  img.src.relocations = &marks;
  const_cast<uint8_t*>(img.src.image)[0x410] = 0xA1;  // mov eax,[00000000]: the address is relocated
  TLineFormat fmt;
  fmt.markRelocations = true;
  EXPECT_EQ(codeLine(img, fmt, 0x410).text,
            " 00000410 A1{50}00{40}{51}00{40}{51}00{40}{51}00{40}           mov   eax,dword ptr [{M1}00000000]");
  fmt.markRelocations = false;
  EXPECT_EQ(codeLine(img, fmt, 0x410).text, " 00000410 A100000000           mov   eax,dword ptr [{M1}00000000]");
}

}  // namespace
}  // namespace ryx::test

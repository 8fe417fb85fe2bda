// Hex rows: layout, the file's end, address kinds and buffer sizes.
#include <gtest/gtest.h>

#include "core/listing/hex_dump.h"
#include "core/disasm/markup_codes.h"
#include "listing_fixture.h"

namespace ryx::test {
namespace {

std::string hexLine(const ListingImage& img, uint32_t offset, uint32_t n, bool memory) {
  char text[kHexLineCapacity];
  HexDump(offset, img.src, n, text, sizeof text, memory);
  return text;
}

TEST(HexDumpTest, Rows) {
  // The explicit length of 20 is needed because the bytes contain zeros, and a constructor taking
  // only a char pointer would stop at the first one.
  std::string bytes("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xFF\xFF\x00\x00\xB8\xA0\x7F\x80", 20);
  ListingImage raw(bytes);
  struct {
    const char* name;
    uint32_t offset, n;
    const char* line;
  } cases[] = {
      {"a full row; bytes below 0xA0 other than ASCII are dots", 0, 16,
       " 00000000  4D5A 9000 0300 0000-0400 0000 FFFF 0000  MZ..........\xFF\xFF.."},
      {"the file's end: blanks keep the character column in place", 16, 16,
       " 00000010  B8A0 7F80                                \xB8\xA0.."},
      {"an odd byte count", 16, 3, " 00000010  B8A0 7F  \xB8\xA0."},
  };
  // These rows use file offsets, so the address column repeats the offset that was passed in.
  for (const auto& c : cases) EXPECT_EQ(hexLine(raw, c.offset, c.n, false), c.line) << c.name;
  // With memory addresses on an image that is MZ but not PE, the row still shows the file offset
  // 0x10, but it starts with ':' rather than a blank.
  EXPECT_EQ(hexLine(raw, 16, 4, true), ":00000010  B8A0-7F80  \xB8\xA0..") << "MZ without PE: the offset";
}

TEST(HexDumpTest, MemoryAddressesOfAPeImage) {
  ListingImage img(standardImage());
  // 0x410 is 0x10 into .text, which lies at file 0x400 and RVA 0x1000, so the row starts at
  // 0x401010; only the first 12 characters are compared.
  EXPECT_EQ(hexLine(img, 0x410, 2, true).substr(0, 12), ":00401010  0");
}

TEST(HexDumpTest, BufferSizes) {
  ListingImage img(std::string(32, 'a'));
  std::vector<TMessage> faults;
  img.src.faults = &faults;
  // The capacity includes the terminator: the loop below checks that the length is capacity minus
  // one.
  EXPECT_EQ(hexLineCapacity(16), 69u);
  char text[200];
  std::memset(text, '#', sizeof text);
  // One byte short of the 69 needed: the call fails, leaves an empty string and reports exactly
  // one fault through src.faults.
  EXPECT_FALSE(HexDump(0, img.src, 16, text, 68, false));
  EXPECT_EQ(text[0], 0);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].caption, "HexDump() : 字串大小错误");
  EXPECT_EQ(faults[0].text, "字串没有足够的空间 针对这个hex 转释!");
  // Odd byte counts need one column more than pairs would: the line fits exactly.
  for (uint32_t n : {15u, 16u, 17u}) {
    std::memset(text, '#', sizeof text);
    ASSERT_TRUE(HexDump(0, img.src, n, text, hexLineCapacity(n), false)) << n;
    EXPECT_EQ(std::strlen(text), hexLineCapacity(n) - 1) << n;
    // The byte at the capacity is still '#', so nothing was written past the buffer that was
    // given.
    EXPECT_EQ(text[hexLineCapacity(n)], '#') << n;
  }
}

}  // namespace
}  // namespace ryx::test

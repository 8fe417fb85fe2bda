/*
 * Checks the layout that grows each section's raw data to its virtual size. enlargedLayout takes
 * the bytes and their parsed TImageInfo and returns either a refusal, with text, caption and icon,
 * or a plan of pieces. renderPlan turns that plan and the input bytes into the new file. Each test
 * builds the same two-section image, changes a few header fields, and compares output bytes and
 * header values with the input. A section whose raw size already exceeds its virtual size keeps
 * it, and everything behind a grown section moves up by the growth.
 */
#include "core/saving/enlarged_layout.h"

#include <gtest/gtest.h>

#include "../pe_builder.h"

namespace ryx {
namespace {

using test::PeBuilder;

constexpr uint32_t kPe = 0x80;
// Start of the section table: the PE signature at 0x80, the data directories at kPe + 0x78 in a
// 32-bit optional header, and sixteen directory entries of eight bytes each in front of the table.
// Each section header is 40 bytes, so the second one starts at kTable + 40.
constexpr uint32_t kTable = kPe + 0x78 + 8 * 16;

// Reads a little-endian 32-bit value at a byte offset, for header fields of an input or output
// file.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A two-section image: raw data at 0x400 (0x200 bytes) and 0x600 (0x400
// bytes), virtual sizes 0x1000 and 0x300, file alignment 0x200, then 0x10
// bytes of trailing data. Every byte of raw data tells where it came from.
PeBuilder twoSections() {
  // 0xA10 bytes: headers up to 0x400, .text raw data at 0x400..0x600, .data raw data at
  // 0x600..0xA00, then 0x10 trailing bytes.
  PeBuilder b(0xA10);
  b.pe(kPe, 0x400000, 0x1000, 2);
  b.u32(kPe + 0x3C, 0x200);
  b.u32(kPe + 0x50, 0x3000);  // SizeOfImage
  b.section(0, ".text", 0x1000, 0x1000, 0x400, 0x200);
  b.section(1, ".data", 0x2000, 0x300, 0x600, 0x400, 0xC0000040);
  b.u32(kTable + 24, 0x1234);  // a relocation pointer that does not belong in an image
  // (i >> 4) | 1 is never zero, so raw bytes can be told apart from the zero fill the layout adds,
  // and each 16-byte line carries its own value.
  for (size_t i = 0x400; i < b.bytes.size(); ++i) b.bytes[i] = uint8_t(i >> 4 | 1);
  return b;
}

TEnlargedLayout layoutOf(const std::vector<uint8_t>& bytes) {
  TImageInfo info;
  // The header model is parsed first because enlargedLayout reads section and directory values
  // from it, not from the raw bytes.
  info.parse(bytes.data(), uint32_t(bytes.size()), "prog.exe");
  return enlargedLayout(bytes.data(), uint32_t(bytes.size()), info);
}

std::vector<uint8_t> enlarge(const PeBuilder& b) {
  TEnlargedLayout l = layoutOf(b.bytes);
  // A refusal fails the test and shows its text, but the plan is still rendered so the caller
  // always gets a vector back.
  EXPECT_FALSE(l.refused) << l.refusal.text;
  return renderPlan(l.plan, b.bytes.data(), b.bytes.size());
}

TEST(EnlargedLayout, TheShortSectionGetsItsVirtualSizeAndTheNextMovesUp) {
  PeBuilder in = twoSections();
  std::vector<uint8_t> out = enlarge(in);
  // .text grows from 0x200 to its virtual size 0x1000, so .data and the trailing bytes move up by
  // 0xE00. .data keeps its 0x400 raw bytes although its virtual size is only 0x300.
  ASSERT_EQ(out.size(), 0x400u + 0x1000 + 0x400 + 0x10);
  EXPECT_EQ(u32At(out, kTable + 16), 0x1000u);  // raw size
  EXPECT_EQ(u32At(out, kTable + 20), 0x400u);   // raw pointer
  EXPECT_EQ(u32At(out, kTable + 40 + 16), 0x400u);
  EXPECT_EQ(u32At(out, kTable + 40 + 20), 0x1400u);
  // The relocation pointer that twoSections put into .text's header comes out zero.
  EXPECT_EQ(u32At(out, kTable + 24), 0u);
  // Everything in front of the raw sizes and pointers is unchanged.
  for (size_t k = 0; k < 2; ++k)
    for (size_t at : {0, 8, 12, 36}) EXPECT_EQ(u32At(out, kTable + 40 * k + at), u32At(in.bytes, kTable + 40 * k + at));
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + kTable, in.bytes.begin()));
  EXPECT_TRUE(std::equal(out.begin() + 0x400, out.begin() + 0x600, in.bytes.begin() + 0x400));
  // The 0xE00 bytes added to .text are zero-filled.
  EXPECT_TRUE(std::all_of(out.begin() + 0x600, out.begin() + 0x1400, [](uint8_t v) { return v == 0; }));
  // .data's raw data and the trailing bytes follow, shifted by 0xE00.
  EXPECT_TRUE(std::equal(out.begin() + 0x1400, out.end(), in.bytes.begin() + 0x600));
}

TEST(EnlargedLayout, FilePositionsInTheHeadersFollowTheirBytes) {
  const struct {
    uint32_t symbols, certificates, newSymbols, newCertificates;
  } cases[] = {
      {0xA00, 0xA08, 0x1800, 0x1808},  // behind the last raw data
      {0x650, 0x410, 0x1450, 0x410},   // inside moved and unmoved raw data
      {0x200, 0, 0x200, 0},            // in the headers; no certificates
      {0x5000, 0xA08, 0x5000, 0x1808}, // outside the file: left alone
  };
  for (const auto& c : cases) {
    PeBuilder in = twoSections();
    // kPe + 12 is the symbol table's file position, and directory 4 holds the certificates' file
    // position, not an RVA. A position inside or behind moved bytes shifts by 0xE00: 0x650 in
    // .data becomes 0x1450, while 0x410 in .text stays.
    in.u32(kPe + 12, c.symbols);
    in.directory(4, c.certificates, c.certificates ? 8 : 0);
    std::vector<uint8_t> out = enlarge(in);
    EXPECT_EQ(u32At(out, kPe + 12), c.newSymbols) << std::hex << c.symbols;
    EXPECT_EQ(u32At(out, kPe + 0x78 + 32), c.newCertificates) << std::hex << c.certificates;
    // Only a position inside the input can be checked for the byte it points at.
    if (c.symbols < in.bytes.size()) EXPECT_EQ(out[c.newSymbols], in.bytes[c.symbols]);
  }
}

TEST(EnlargedLayout, SectionsWithoutRawDataKeepTheirValuesAndTakeNoRoom) {
  PeBuilder in = twoSections();
  // Three sections now: the third has no raw data, and .text is already as large as its virtual
  // size.
  in.pe(kPe, 0x400000, 0x1000, 3);
  in.section(2, ".bss", 0x3000, 0x800, 0, 0, 0xC0000080);
  in.section(0, ".text", 0x1000, 0x200, 0x400, 0x200);  // nothing to enlarge
  // The layout would zero this relocation pointer, so it is cleared here to let the output equal
  // the input byte for byte.
  in.u32(kTable + 24, 0);
  std::vector<uint8_t> out = enlarge(in);
  EXPECT_EQ(out, in.bytes);
}

TEST(EnlargedLayout, HeadersKeepTheirPlacesWhenRawDataRunsInAnotherOrder) {
  PeBuilder in = twoSections();
  in.section(0, ".text", 0x1000, 0x1000, 0x800, 0x200);  // raw data now behind .data's
  in.section(1, ".data", 0x2000, 0x300, 0x400, 0x400, 0xC0000040);
  std::vector<uint8_t> out = enlarge(in);
  // .data now lies at 0x400..0x800 and stays there. .text behind it grows to 0x1000 bytes, from
  // 0x800 to 0x1800, and the trailing bytes follow it.
  ASSERT_EQ(out.size(), 0x400u + 0x400 + 0x1000 + 0x10);
  // The section headers keep their table order, with .text still first, although their raw data is
  // laid out in the other order.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[kTable])), ".text");
  EXPECT_EQ(u32At(out, kTable + 16), 0x1000u);
  EXPECT_EQ(u32At(out, kTable + 20), 0x800u);
  EXPECT_EQ(u32At(out, kTable + 40 + 16), 0x400u);
  EXPECT_EQ(u32At(out, kTable + 40 + 20), 0x400u);
  EXPECT_TRUE(std::equal(out.begin() + 0x800, out.begin() + 0xA00, in.bytes.begin() + 0x800));
  EXPECT_TRUE(std::all_of(out.begin() + 0xA00, out.begin() + 0x1800, [](uint8_t v) { return v == 0; }));
  EXPECT_TRUE(std::equal(out.begin() + 0x1800, out.end(), in.bytes.begin() + 0xA00));
}

TEST(EnlargedLayout, ImagesItCannotLayOutAreRefusedWithTheirReason) {
  struct Case {
    const char* name;
    void (*edit)(PeBuilder&);
    const char* text;
    const char* caption;
  };
  // Worked limits: 0xFFFFFF00 + 0x400 wraps to 0x300 in 32 bits and must still count as past the
  // end. A virtual size of 0x2001 at VA 0x1000 ends at 0x3001, one byte past SizeOfImage 0x3000.
  // The name byte 0x07 is shown as '?'.
  const Case cases[] = {
      // The header model sees no PE header in these.
      {"no PE offset", [](PeBuilder& b) { b.u32(0x3C, 0); }, "这仅适用于 PE 文件!", "不是PE 文件!"},
      {"no signature", [](PeBuilder& b) { b.text(kPe, "XX"); }, "这仅适用于 PE 文件!", "不是PE 文件!"},
      {"headers cut off", [](PeBuilder& b) { b.u32(0x3C, 0xA10 - 0x8C); b.text(0xA10 - 0x8C, "PE"); },
       "这仅适用于 PE 文件!", "不是PE 文件!"},
      {"a 64-bit header", [](PeBuilder& b) { b.u16(kPe + 0x18, 0x20B); }, "这仅适用于 PE 文件!", "不是PE 文件!"},
      {"zero file alignment", [](PeBuilder& b) { b.u32(kPe + 0x3C, 0); }, "文件对齐不可以是零!",
       "TDWin::SaveFileAsSecEnlarged(): File align is zero"},
      {"section table past the end", [](PeBuilder& b) { b.u16(kPe + 6, 0xFFFF); }, "节表超出文件末尾!", "不能扩展节!"},
      {"directory count past the end", [](PeBuilder& b) { b.u32(kPe + 0x74, 0x40000000); }, "节表超出文件末尾!",
       "不能扩展节!"},
      {"raw data past the end", [](PeBuilder& b) { b.u32(kTable + 40 + 16, 0x800); },
       "节 \".data\" 的原始数据超出文件末尾!", "不能扩展节!"},
      {"raw pointer wrapping round", [](PeBuilder& b) { b.u32(kTable + 40 + 20, 0xFFFFFF00); },
       "节 \".data\" 的原始数据超出文件末尾!", "不能扩展节!"},
      {"a gap", [](PeBuilder& b) { b.u32(kTable + 40 + 20, 0x610); },
       "节 \".text\" 与节 \".data\" 的原始数据之间有空隙!", "不能扩展节!"},
      {"an overlap", [](PeBuilder& b) { b.u32(kTable + 16, 0x210); },
       "节 \".text\" 与节 \".data\" 的原始数据重叠!", "不能扩展节!"},
      {"raw pointer 0", [](PeBuilder& b) { b.u32(kTable + 20, 0); }, "节 \".text\" 的原始数据与文件头重叠!",
       "不能扩展节!"},
      {"unprintable name", [](PeBuilder& b) { b.u8(kTable + 1, 0x07); b.u32(kTable + 20, 0x100); },
       "节 \".?ext\" 的原始数据与文件头重叠!", "不能扩展节!"},
      {"past the image's size", [](PeBuilder& b) { b.u32(kTable + 8, 0xF0000038); },
       "节 \".text\" 的虚拟大小超出映像大小!", "不能扩展节!"},
      {"one byte past the image's size", [](PeBuilder& b) { b.u32(kTable + 8, 0x2001); },
       "节 \".text\" 的虚拟大小超出映像大小!", "不能扩展节!"},
      {"more than 2 GB", [](PeBuilder& b) { b.u32(kPe + 0x50, 0xFFFFF000).u32(kTable + 8, 0x80000000); },
       "扩展后的文件太大!", "不能扩展节!"},
  };
  for (const Case& c : cases) {
    PeBuilder b = twoSections();
    c.edit(b);
    TEnlargedLayout l = layoutOf(b.bytes);
    ASSERT_TRUE(l.refused) << c.name;
    EXPECT_EQ(l.refusal.text, c.text) << c.name;
    EXPECT_EQ(l.refusal.caption, c.caption) << c.name;
    // A refused layout carries no pieces, so nothing can be rendered or written from it.
    EXPECT_TRUE(l.plan.pieces.empty()) << c.name;
  }
}

TEST(EnlargedLayout, FilesWithoutPeHeaderAreRefusedFirst) {
  PeBuilder dos;
  // A DOS header alone, with no PE header behind it.
  dos.dos(2, 0, 0);
  TEnlargedLayout l = layoutOf(dos.bytes);
  ASSERT_TRUE(l.refused);
  EXPECT_EQ(l.refusal.text, "这仅适用于 PE 文件!");
  EXPECT_EQ(l.refusal.caption, "不是PE 文件!");
  EXPECT_EQ(l.refusal.icon, MsgIcon::Information);
  TImageInfo none;
  none.parse(nullptr, 0, "");
  // An empty null buffer parses to no header and is refused as well.
  EXPECT_TRUE(enlargedLayout(nullptr, 0, none).refused);
}

}  // namespace
}  // namespace ryx

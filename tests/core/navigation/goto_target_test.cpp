// Goto targets: the dialog's hexadecimal field, the three address kinds on
// PE and other files, the context menu's word and its gray test, the entry
// point, followed references, and GotoOffset/GotoLine on the view.
#include "core/navigation/goto_target.h"

#include <gtest/gtest.h>

#include "../listing/listing_fixture.h"
#include "../pe_builder.h"

namespace ryx {
namespace {

using test::ListingImage;
using test::LoadedImage;

TEST(GotoTarget, ReadsTheFieldAsStrtoulBase16) {
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"401000", 0x401000}, {"  0x1a2B", 0x1A2B}, {"12zz34", 0x12}, {"", 0}, {"xyz", 0},
      {"FFFFFFFF", 0xFFFFFFFF}, {"00000000000000000000000000001", 0},  // the 29th character is cut
  };
  for (const auto& c : cases) EXPECT_EQ(readGotoValue(c.text), c.value) << c.text;
}

TEST(GotoTarget, DialogKindsOnAPeFile) {
  LoadedImage img(test::standardImage());
  const struct {
    uint32_t value;
    GotoKind kind;
    uint32_t offset;     // kNone: refused
    const char* caption;
  } cases[] = {
      {0x401000, kGotoMemoryAddress, 0x400, ""},  // the first section's first raw byte
      {0x401000, kGotoFileOffset, 0x401000, ""},   // taken as it is; GotoOffset refuses it
      {0x2010, kGotoRva, 0x610, ""},
      {0x100, kGotoRva, 0x100, ""},                // the header
      {0x5000, kGotoRva, kNone, "无效的RVA 地址!"},
      {0x405000, kGotoMemoryAddress, kNone, "无效的内存地址!"},
      {0x1000, kGotoMemoryAddress, kNone, "无效的内存地址!"},  // below the image base
  };
  for (const auto& c : cases) {
    TGotoTarget t = dialogTarget(img.info, c.value, c.kind);
    EXPECT_EQ(t.found, c.offset != kNone) << std::hex << c.value;
    if (t.found) EXPECT_EQ(t.offset, c.offset) << std::hex << c.value;
    else {
      EXPECT_EQ(t.refusal.text, "对不起, 地址没有在文件内!");
      EXPECT_EQ(t.refusal.caption, c.caption);
    }
  }
}

TEST(GotoTarget, FilesWithoutPeTakeEveryValueAsAnOffset) {
  ListingImage raw(std::vector<uint8_t>(0x300, 0x90));
  for (GotoKind kind : {kGotoFileOffset, kGotoRva, kGotoMemoryAddress}) {
    TGotoTarget t = dialogTarget(raw.info, 0x123, kind);
    EXPECT_TRUE(t.found);
    EXPECT_EQ(t.offset, 0x123u);
  }
}

TEST(GotoTarget, ContextWordAndItsGrayTest) {
  LoadedImage img(test::standardImage());
  const uint32_t size = 0x800;
  EXPECT_TRUE(wordLeadsIntoFile(img.info, 0x7FF, kGotoFileOffset, size));
  EXPECT_FALSE(wordLeadsIntoFile(img.info, 0x800, kGotoFileOffset, size));
  EXPECT_TRUE(wordLeadsIntoFile(img.info, 0x1004, kGotoRva, size));
  EXPECT_FALSE(wordLeadsIntoFile(img.info, 0, kGotoRva, size));         // offset 0 is grayed
  EXPECT_FALSE(wordLeadsIntoFile(img.info, 0x9000, kGotoRva, size));    // in no section
  EXPECT_TRUE(wordLeadsIntoFile(img.info, 0x402004, kGotoMemoryAddress, size));
  EXPECT_FALSE(wordLeadsIntoFile(img.info, 0x400000, kGotoMemoryAddress, size));

  TGotoTarget bad = wordTarget(img.info, 0x9000, kGotoRva);
  EXPECT_FALSE(bad.found);
  EXPECT_EQ(bad.refusal.text, "对不起, 地址没有在文件!");
  EXPECT_EQ(bad.refusal.caption, "无效的RVA 地址!");
  EXPECT_EQ(wordTarget(img.info, 0x402004, kGotoMemoryAddress).offset, 0x604u);
  EXPECT_EQ(wordTarget(img.info, 0x12345678, kGotoFileOffset).offset, 0x12345678u);
}

TEST(GotoTarget, EntryPointAndReferences) {
  test::PeBuilder pe = test::standardImage();
  pe.dos(4, 0x10, 0, 0x80);
  LoadedImage img(pe);
  EXPECT_EQ(entryTarget(img.info, false), 0x410u);
  EXPECT_EQ(entryTarget(img.info, true), img.info.dosEntryOffset);

  test::PeBuilder mz(0x200);
  mz.dos(4, 0x10, 0);
  LoadedImage dos(mz);
  ASSERT_TRUE(dos.info.isMZ && !dos.info.isPE);
  EXPECT_EQ(referenceTarget(dos.info, 0x20, kHotSpotJump, true), 0x60u);
  EXPECT_EQ(referenceTarget(dos.info, 0x20, kHotSpotJump, false), 0x20u);
  EXPECT_EQ(referenceTarget(dos.info, 0x20, kHotSpotCall, true), 0x20u);
  EXPECT_EQ(referenceTarget(img.info, 0x420, kHotSpotJump, true), 0x420u);

  EXPECT_EQ(referenceHistoryKind(kHotSpotCall), 0);
  EXPECT_EQ(referenceHistoryKind(kHotSpotFarCall), 0);
  EXPECT_EQ(referenceHistoryKind(kHotSpotJump), 1);
  EXPECT_EQ(referenceHistoryKind(kHotSpotFarJump), 1);
  EXPECT_EQ(referenceHistoryKind(kHotSpotIncoming), 1);
  EXPECT_EQ(referenceHistoryKind(kHotSpotMemory), 2);
}

TEST(GotoTarget, GotoOffsetAndGotoLine) {
  // 16-bit code: "B8 34 12" (3 bytes) then one-byte NOPs.
  std::vector<uint8_t> bytes(0x100, 0x90);
  bytes[0] = 0xB8, bytes[1] = 0x34, bytes[2] = 0x12;
  ListingImage code(bytes);
  TLineFormat fmt;
  fmt.code16 = true;
  TViewState v;
  v.FileSize = 0x100;

  EXPECT_TRUE(gotoOffset(v, 0x80, 0, code.src, fmt));
  EXPECT_EQ(v.TopOffset, 0x80u);
  EXPECT_EQ(v.TracePosition, -1);
  // With context lines the offset is marked and the top stands that many lines above.
  EXPECT_TRUE(gotoOffset(v, 0x80, 4, code.src, fmt));
  EXPECT_EQ(v.TracePosition, 0x80);
  EXPECT_EQ(v.TopOffset, 0x7Cu);
  // Outside the file nothing changes.
  EXPECT_FALSE(gotoOffset(v, 0x100, 0, code.src, fmt));
  EXPECT_FALSE(gotoLine(v, 0xFFFFFFFF, 4, code.src, fmt));
  EXPECT_EQ(v.TopOffset, 0x7Cu);
  // GotoLine moves an offset inside an instruction to its line's start.
  EXPECT_TRUE(gotoLine(v, 2, 0, code.src, fmt));
  EXPECT_EQ(v.TopOffset, 0u);
  EXPECT_TRUE(gotoLine(v, 3, 0, code.src, fmt));
  EXPECT_EQ(v.TopOffset, 3u);

  EXPECT_EQ(invalidGotoMessage(0x401000).text, "00401000");
  EXPECT_EQ(invalidGotoMessage(0x401000).caption, "无效的转到地址:");
}

}  // namespace
}  // namespace ryx

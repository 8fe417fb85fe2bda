// Import descriptors that all share one lookup table: the table is read once,
// and its functions come out sorted by value.
#include <gtest/gtest.h>

#include "../hostile_images.h"
#include "core/image/image_info.h"
#include "core/image/import_registry.h"

namespace ryx {
namespace {

TEST(SharedImportTableTest, ReadOnce) {
  test::PeBuilder b = test::sharedImportTableImage(300, 200);
  auto block = b.block();
  TImageInfo image;
  image.parse(block->bytes(), uint32_t(b.bytes.size()), "shared.exe");
  TImportRegistry m;
  m.readFrom(image, ByteReader(block->bytes(), image.fileSize));
  ASSERT_EQ(m.modules().size(), 1u);
  EXPECT_EQ(m.modules()[0].name, "HOSTILE.dll");
  ASSERT_EQ(m.functions().size(), 200u);
  for (uint32_t i = 0; i < 200; ++i) {
    EXPECT_EQ(m.functions()[i].value, 0x80000001u + i);
    EXPECT_EQ(m.functions()[i].name, ordinalName(i + 1));
  }
}

}  // namespace
}  // namespace ryx

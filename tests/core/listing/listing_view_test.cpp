// The view and the top line after a load, by image kind and settings.
#include <gtest/gtest.h>

#include "core/listing/listing_view.h"
#include "listing_fixture.h"

namespace ryx::test {
namespace {

ListingImage peWithTls() {
  PeBuilder b = standardImage();  // entry point at file 0x410
  // Data directory 9, the TLS directory, sits at RVA 0x2000 = file 0x600. The dword at 0x60C
  // points to the callback array at 0x402010 = file 0x610, which holds one callback, 0x401020 =
  // file 0x420.
  b.directory(9, 0x2000, 0x18).u32(0x60C, 0x402010).u32(0x610, 0x401020);
  return ListingImage(b);
}

TEST(ListingViewTest, ModesAfterALoad) {
  TListingView before;
  before.hexMode = true;
  before.virtualOffsets = true;
  before.bits = 16;
  ListingImage pe(standardImage());
  // The bit width follows the image kind, while hex mode and the address kind carry over from the
  // view before the load.
  TListingView v = viewAfterLoad(pe.info, before);
  EXPECT_EQ(v.bits, 32u);
  EXPECT_TRUE(v.virtualOffsets);
  EXPECT_TRUE(v.hexMode) << "hex mode survives loads";

  ListingImage raw(std::string(100, '\x90'));
  v = viewAfterLoad(raw.info, TListingView());
  EXPECT_EQ(v.bits, 16u);
  EXPECT_FALSE(v.virtualOffsets);
  EXPECT_TRUE(viewAfterLoad(raw.info, before).virtualOffsets) << "the address kind survives too";
}

TEST(ListingViewTest, WhereTheListingStarts) {
  TSettings settings;
  ListingImage tls = peWithTls();
  // The order of preference is the first TLS callback, then the entry point, then offset 0 when
  // Show_EIP_on_load is off.
  EXPECT_EQ(topOffsetAfterLoad(tls.info, settings), 0x420u) << "the first TLS callback";
  settings.Start_tracer_at_TLS_callback = 0;
  EXPECT_EQ(topOffsetAfterLoad(tls.info, settings), 0x410u) << "the entry point";
  settings.Show_EIP_on_load = 0;
  EXPECT_EQ(topOffsetAfterLoad(tls.info, settings), 0u);
  // The trace start stays at the entry point, whatever the top line is.
  EXPECT_EQ(traceStartAfterLoad(tls.info, settings), 0x410u);

  PeBuilder dos(0x100);
  dos.dos(4, 0x10, 1);  // entry at 0x40 + 0x10 + 0x10
  ListingImage mz(dos);
  EXPECT_EQ(topOffsetAfterLoad(mz.info, TSettings()), 0x60u);
  ListingImage raw(std::string(100, '\x90'));
  EXPECT_EQ(topOffsetAfterLoad(raw.info, TSettings()), 0u);
  // A raw file has nothing to trace, so kNone is returned; its top line is 0.
  EXPECT_EQ(traceStartAfterLoad(raw.info, TSettings()), kNone);
}

TEST(ListingViewTest, LineFormatOfAView) {
  PeBuilder dos(0x100);
  dos.dos(4, 0x10, 1);
  ListingImage mz(dos);
  TListingView v;
  v.bits = 16;
  v.virtualOffsets = true;
  TSettings settings;
  settings.Min_string_length = 6;
  TLineFormat f = lineFormatOf(v, mz.info, settings);
  EXPECT_TRUE(f.code16);
  // 0x40 is the 4-paragraph header; with file offsets, 0 is subtracted instead.
  EXPECT_EQ(f.dosAdjustment, 0x40u) << "DOS addresses count from the load module";
  EXPECT_EQ(f.minStringLength, 6u);
  EXPECT_EQ(f.byteColumns, 10u);
  v.virtualOffsets = false;
  EXPECT_EQ(lineFormatOf(v, mz.info, settings).dosAdjustment, 0u);
}

}  // namespace
}  // namespace ryx::test

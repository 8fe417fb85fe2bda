// The document's listing context: nothing to read without a file; with one,
// the locked bytes with their annotations, and the tracer's marks only
// when asked for.
#include <gtest/gtest.h>

#include "../pe_builder.h"
#include "../temp_dir.h"
#include "core/document/document.h"

namespace ryx {
namespace {

TEST(ListingContext, WithoutAFileThereIsNothingToRead) {
  TDocument d;
  EXPECT_FALSE(d.listing().ok());
}

TEST(ListingContext, HoldsTheLockAndShowsTheTraceWhenAsked) {
  const test::PeBuilder b = test::standardImage();
  test::TempDir dir;
  TDocument d;
  ASSERT_EQ(d.load(dir.write("image.exe", std::string(b.bytes.begin(), b.bytes.end()))), LoadError::None);
  for (TTraceMarks marks : {TTraceMarks::Shown, TTraceMarks::Hidden}) {
    {
      const TListingContext listing = d.listing(marks);
      ASSERT_TRUE(listing.ok());
      EXPECT_EQ(d.block()->lockCount(), 1u);
      std::vector<TMessage> faults;
      const TLineSources src = listing.sources(&faults);
      EXPECT_EQ(src.image, listing.bytes());
      EXPECT_EQ(src.fileSize, d.fileSize());
      EXPECT_EQ(src.info, &d.image());
      EXPECT_NE(src.symbols, nullptr) << "names and operand annotations";
      EXPECT_EQ(src.faults, &faults);
      EXPECT_EQ(src.tracer != nullptr, marks == TTraceMarks::Shown);
      EXPECT_NE(listing.extras().names, nullptr);
    }
    EXPECT_EQ(d.block()->lockCount(), 0u) << "the lock ends with the context";
  }
}

}  // namespace
}  // namespace ryx

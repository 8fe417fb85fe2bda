// The names and incoming references as the listing reads them.
#include <gtest/gtest.h>

#include "core/symbols/listing_sources.h"
#include "../names/store_lock.h"

namespace ryx {
namespace {

TEST(ListingSourcesTest, NamesAreCopiedAndTheLockReleased) {
  TCommentContainer store;
  store.add(0x401000, "start", 0);
  TStoreNames names(store);
  char out[4];
  EXPECT_TRUE(names.findName(0x401000, out, sizeof out));
  EXPECT_STREQ(out, "sta");
  EXPECT_FALSE(names.findName(0x401001, out, sizeof out));
  EXPECT_TRUE(test::storeLockIsFree(store));
}

TEST(ListingSourcesTest, IncomingReferencesFromOneSnapshot) {
  TRefTables tables;
  auto jc = std::make_shared<TJCRefContainer>();
  for (auto [target, source] : {std::pair<uint32_t, uint32_t>{0x20, 0x10}, {0x20, 0x05}, {0x30, 0x01}})
    jc->add({target, source, 1});
  jc->sort();
  tables.publish(std::shared_ptr<const TJCRefContainer>(jc));
  TIncomingReferences incoming(tables);
  tables.markAllBusy();  // a new scan starts: this reader keeps its snapshot
  EXPECT_FALSE(incoming.busy());
  EXPECT_EQ(incoming.countTo(0x20), 2u);
  EXPECT_EQ(incoming.sourceTo(0x20, 0), 0x05u);
  EXPECT_EQ(incoming.sourceTo(0x20, 1), 0x10u);
  EXPECT_EQ(incoming.sourceTo(0x20, 2), 0xFFFFFFFFu);
  EXPECT_EQ(incoming.countTo(0x25), 0u);
  EXPECT_TRUE(TIncomingReferences(tables).busy());
  EXPECT_EQ(TIncomingReferences(tables).countTo(0x20), 0u);
}

}  // namespace
}  // namespace ryx

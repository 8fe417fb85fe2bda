// The names and incoming references as the listing reads them.
#include <gtest/gtest.h>

#include <vector>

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

// A listing asks in order, a jump back or a search asks anywhere: the
// answers are those of a search over the whole table either way.
TEST(ListingSourcesTest, IncomingReferencesInAnyOrder) {
  TRefTables tables;
  auto jc = std::make_shared<TJCRefContainer>();
  for (uint32_t target = 0x100; target < 0x400; target += 0x10)
    for (uint32_t n = 0; n < target % 3; ++n) jc->add({target, target - n - 1, 1});
  jc->sort();
  tables.publish(std::shared_ptr<const TJCRefContainer>(jc));
  TIncomingReferences incoming(tables);
  std::vector<uint32_t> asked;
  for (uint32_t t = 0xF0; t < 0x410; t += 4) asked.push_back(t);   // forward, lines apart
  for (uint32_t t = 0x400; t > 0xF0; t -= 0x38) asked.push_back(t);  // backward
  for (uint32_t t : {0x3F0u, 0x100u, 0x3F0u, 0x3F0u, 0x500u, 0x0u, 0x200u}) asked.push_back(t);
  for (uint32_t target : asked) {
    const uint32_t expected = target >= 0x100 && target < 0x400 && target % 0x10 == 0 ? target % 3 : 0;
    ASSERT_EQ(incoming.countTo(target), expected) << std::hex << target;
    for (uint32_t n = 0; n < expected; ++n) EXPECT_EQ(incoming.sourceTo(target, n), target - expected + n) << std::hex << target;
    EXPECT_EQ(incoming.sourceTo(target, expected), 0xFFFFFFFFu);
  }
}

}  // namespace
}  // namespace ryx

// The names and comments store: sorted entries, the conflict results of add,
// the lock discipline of find.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "core/project/comment_container.h"
#include "store_lock.h"

namespace ryx {
namespace {

using Names = std::vector<std::pair<uint32_t, std::string>>;

using test::storeLockIsFree;

struct AddCase {
  const char* what;
  const char* text;
  uint32_t mode;
  uint32_t result;
  const char* stored;
};

void PrintTo(const AddCase& c, std::ostream* os) { *os << c.what; }

class CommentAddTest : public ::testing::TestWithParam<AddCase> {};

// The store holds 0x1000 "low" and 0x2000 "old"; the case adds to 0x2000.
TEST_P(CommentAddTest, ResultAndText) {
  const AddCase& c = GetParam();
  TCommentContainer store;
  store.add(0x1000, "low", 0);
  store.add(0x2000, "old", 0);
  EXPECT_EQ(store.add(0x2000, c.text, c.mode), c.result);
  EXPECT_EQ(store.textOf(0x2000), std::string(c.stored));
  EXPECT_EQ(store.count(), 2u);
  EXPECT_TRUE(storeLockIsFree(store));
}

INSTANTIATE_TEST_SUITE_P(Table, CommentAddTest, ::testing::Values(
    AddCase{"same text, ask", "old", TCommentContainer::kAsk, 0, "old"},
    AddCase{"same text, replace", "old", TCommentContainer::kReplace, 0, "old"},
    AddCase{"same text, keep", "old", TCommentContainer::kKeep, 0, "old"},
    AddCase{"different text, ask: index + 1", "new", TCommentContainer::kAsk, 2, "old"},
    AddCase{"different case is a different text", "OLD", TCommentContainer::kAsk, 2, "old"},
    AddCase{"different text, replace", "new", TCommentContainer::kReplace, 0, "new"},
    AddCase{"different text, keep", "new", TCommentContainer::kKeep, 0, "old"}));

TEST(CommentContainerTest, EntriesStaySortedByAddress) {
  TCommentContainer store(2, 3);
  for (uint32_t a : {50u, 10u, 40u, 20u, 60u, 30u, 0u, 0xFFFFFFFFu}) store.add(a, std::to_string(a).c_str(), 0);
  Names want;
  for (uint32_t a : {0u, 10u, 20u, 30u, 40u, 50u, 60u, 0xFFFFFFFFu}) want.emplace_back(a, std::to_string(a));
  EXPECT_EQ(store.snapshot(), want);
  EXPECT_GE(store.capacity(), 8);
}

// Names that share an address, added in ascending, descending and shuffled
// order: each add answers as the rules say (a conflict with the index the
// entry has among all entries) and the later name wins only by replacing.
TEST(CommentContainerTest, DuplicatesInEveryOrder) {
  struct Add { uint32_t address; const char* text; uint32_t mode; uint32_t result; };
  struct Case { const char* order; std::vector<Add> adds; Names after; };
  const uint32_t ask = TCommentContainer::kAsk, replace = TCommentContainer::kReplace,
                 keep = TCommentContainer::kKeep;
  const Case cases[] = {
      {"ascending",
       {{10, "a", ask, 0}, {20, "b", ask, 0}, {20, "b2", ask, 2}, {20, "b3", replace, 0}, {30, "c", ask, 0},
        {30, "c", ask, 0}, {30, "c2", keep, 0}, {40, "d", ask, 0}, {10, "a2", ask, 1}},
       {{10, "a"}, {20, "b3"}, {30, "c"}, {40, "d"}}},
      {"descending",
       {{40, "d", ask, 0}, {30, "c", ask, 0}, {30, "c2", ask, 1}, {20, "b", ask, 0}, {20, "b2", replace, 0},
        {10, "a", ask, 0}, {10, "a2", keep, 0}, {40, "d2", ask, 4}, {30, "c3", ask, 3}, {20, "b2", ask, 0}},
       {{10, "a"}, {20, "b2"}, {30, "c"}, {40, "d"}}},
      {"shuffled",
       {{30, "c", ask, 0}, {10, "a", ask, 0}, {40, "d", ask, 0}, {10, "a2", replace, 0}, {20, "b", ask, 0},
        {40, "d2", ask, 4}, {20, "b2", ask, 2}, {30, "c2", replace, 0}, {10, "a3", keep, 0}, {5, "e", ask, 0},
        {40, "d3", ask, 5}},
       {{5, "e"}, {10, "a2"}, {20, "b"}, {30, "c2"}, {40, "d"}}},
  };
  for (const Case& c : cases) {
    TCommentContainer store(2, 1);
    for (const Add& a : c.adds)
      EXPECT_EQ(store.add(a.address, a.text, a.mode), a.result) << c.order << " " << a.address << " " << a.text;
    EXPECT_EQ(store.snapshot(), c.after) << c.order;
    for (uint32_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(store.find(c.after[i].first), i) << c.order;
  }
}

// Many adds in each order, with a name removed now and then, against a plain
// map holding the same rules: every answer, every lookup between them and the
// final entries agree.
TEST(CommentContainerTest, ManyAddsInAnyOrderAnswerAsOneSortedArray) {
  std::mt19937 random(7);
  for (const char* order : {"ascending", "descending", "shuffled"}) {
    std::vector<uint32_t> addresses(3000);
    for (uint32_t i = 0; i < addresses.size(); ++i) addresses[i] = (i / 3) * 16;  // each address three times
    if (order[0] == 'd') std::reverse(addresses.begin(), addresses.end());
    if (order[0] == 's') std::shuffle(addresses.begin(), addresses.end(), random);
    TCommentContainer store;
    std::map<uint32_t, std::string> model;
    for (uint32_t address : addresses) {
      const std::string text = "n" + std::to_string(random() % 2);
      const uint32_t mode = random() % 3;
      auto it = model.find(address);
      uint32_t want = 0;
      if (it == model.end()) model.emplace(address, text);
      else if (it->second != text && mode == TCommentContainer::kAsk) want = uint32_t(std::distance(model.begin(), it)) + 1;
      else if (mode == TCommentContainer::kReplace) it->second = text;
      ASSERT_EQ(store.add(address, text.c_str(), mode), want) << order << " " << address;
      if (random() % 16 == 0) {  // the name dialog empties a name; it may come again later
        store.setName(address, "");
        model.erase(address);
      }
      ASSERT_EQ(store.textOf(address + 16), model.count(address + 16) ? std::optional<std::string>(model[address + 16])
                                                                        : std::nullopt);
    }
    EXPECT_EQ(store.snapshot(), Names(model.begin(), model.end())) << order;
  }
}

TEST(CommentContainerTest, LongTextsAreStoredCut) {
  TCommentContainer store;
  std::string text(300, 'n');
  EXPECT_EQ(store.add(7, text.c_str(), 0), 0u);
  EXPECT_EQ(store.textOf(7), text.substr(0, 254));
  EXPECT_EQ(text.size(), 300u);
  // The same long name again is the stored name, not a conflict.
  EXPECT_EQ(store.add(7, text.c_str(), 0), 0u);
}

// Lookups never leave the lock held, found or not; a text is read only
// while it is held.
TEST(CommentContainerTest, LookupsReleaseTheLock) {
  TCommentContainer store;
  EXPECT_EQ(store.find(5), TCommentContainer::kNotFound);  // empty store
  store.add(10, "ten", 0);
  store.add(30, "thirty", 0);
  EXPECT_EQ(store.find(20), TCommentContainer::kNotFound);  // between two entries
  EXPECT_TRUE(storeLockIsFree(store));
  EXPECT_EQ(store.find(30), 1u);
  EXPECT_TRUE(storeLockIsFree(store));
  std::string seen;
  bool heldWhileRead = false;
  EXPECT_TRUE(store.withText(30, [&](const char* text) {
    seen = text;
    heldWhileRead = !storeLockIsFree(store);
  }));
  EXPECT_EQ(seen, "thirty");
  EXPECT_TRUE(heldWhileRead);
  EXPECT_FALSE(store.withText(20, [&](const char*) { seen.clear(); }));
  EXPECT_EQ(seen, "thirty");
  EXPECT_TRUE(storeLockIsFree(store));
  {
    auto hold = store.hold();
    EXPECT_FALSE(storeLockIsFree(store));
  }
  EXPECT_TRUE(storeLockIsFree(store));
}

// Two stores have two locks: holding one never blocks the other.
TEST(CommentContainerTest, EachStoreHasItsOwnLock) {
  TCommentContainer first, second;
  auto hold = first.hold();
  EXPECT_FALSE(storeLockIsFree(first));
  EXPECT_TRUE(storeLockIsFree(second));
}

TEST(CommentContainerTest, RemoveAtIgnoresIndicesOutOfRange) {
  TCommentContainer store;
  store.add(1, "a", 0);
  store.add(2, "b", 0);
  store.removeAt(2);
  store.removeAt(0xFFFFFFFF);
  EXPECT_EQ(store.count(), 2u);
  store.removeAt(0);
  EXPECT_EQ(store.snapshot(), (Names{{2, "b"}}));
}

TEST(CommentContainerTest, ReserveAndClear) {
  TCommentContainer store(50, 100);
  for (uint32_t a = 0; a < 10; ++a) store.append(a, "x");
  store.reserve(500);
  EXPECT_EQ(store.capacity(), 500);
  store.reserve(3);  // below the count: count + delta
  EXPECT_EQ(store.capacity(), 110);
  EXPECT_EQ(store.count(), 10u);
  store.clear();
  EXPECT_EQ(store.count(), 0u);
  EXPECT_EQ(store.capacity(), 50);
  store.add(4, "after", 0);
  EXPECT_EQ(store.snapshot(), (Names{{4, "after"}}));
}

// The name dialog's edit: what happens to the store, and whether the
// project counts as changed.
TEST(CommentContainerTest, SetNameAsTheNameDialogApplies) {
  TCommentContainer store;
  struct Step { uint32_t address; const char* text; bool changed; Names after; };
  const Step steps[] = {
      {5, "", false, {}},                   // nothing to remove
      {5, "start", true, {{5, "start"}}},   // new name
      {5, "start", false, {{5, "start"}}},  // unchanged
      {5, "Start", true, {{5, "Start"}}},   // replaced
      {5, "", true, {}},                    // emptied: removed
  };
  for (const Step& s : steps) {
    EXPECT_EQ(store.setName(s.address, s.text), s.changed) << s.text;
    EXPECT_EQ(store.snapshot(), s.after) << s.text;
  }
}

// A worker that waits for the lock while the user-interface thread holds it
// (say, for a modal dialog) still notices its stop flag.
TEST(CommentContainerTest, WaitingAddEndsOnStop) {
  TCommentContainer store;
  store.add(1, "one", 0);
  auto hold = store.hold();  // held by this thread
  std::atomic<bool> stop{false};
  auto worker = std::async(std::launch::async, [&] { return store.add(2, "two", 0, &stop); });
  EXPECT_EQ(worker.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  stop = true;
  EXPECT_EQ(worker.get(), TCommentContainer::kStopped);
  hold.unlock();
  EXPECT_EQ(store.count(), 1u);
}

}  // namespace
}  // namespace ryx

// Names from loader threads: the replace dialog's answers, asked without
// holding the store's lock.
#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include "core/names/name_importer.h"

namespace ryx {
namespace {

struct AnswerCase {
  const char* what;
  int answer;
  bool goesOn;       // importName's result
  const char* text;  // stored at the address afterwards
  uint32_t mode;     // the importer's mode afterwards
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.what; }

class NameImporterTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(NameImporterTest, ActsOnTheAnswer) {
  const AnswerCase& c = GetParam();
  TCommentContainer store;
  store.add(0x401000, "old", 0);
  int asked = 0;
  TNameImporter importer(store, [&](TNameConflict& conflict) {
    ++asked;
    EXPECT_EQ(conflict.address, 0x401000u);
    EXPECT_EQ(conflict.oldText, "old");
    EXPECT_STREQ(conflict.newText, "imported");
    EXPECT_GE(conflict.newTextCapacity, TNameImporter::kNewTextCapacity);
    // The dialog runs on another thread, which must be able to use the store.
    EXPECT_TRUE(std::async(std::launch::async, [&] { return store.textOf(0x401000).has_value(); }).get());
    std::strcpy(conflict.newText, "edited");  // copied back only by "Replace"
    return c.answer;
  });
  EXPECT_EQ(importer.importName(0x401000, "imported"), c.goesOn);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(store.textOf(0x401000), std::string(c.text));
  EXPECT_EQ(importer.mode(), c.mode);
}

INSTANTIATE_TEST_SUITE_P(Table, NameImporterTest, ::testing::Values(
    AnswerCase{"replace stores the edited name", kConflictReplace, true, "edited", TCommentContainer::kAsk},
    AnswerCase{"replace always stores the unedited name", kConflictReplaceAlways, true, "imported",
               TCommentContainer::kReplace},
    AnswerCase{"skip keeps the old name", kConflictSkip, true, "old", TCommentContainer::kAsk},
    AnswerCase{"always skip", kConflictSkipAlways, true, "old", TCommentContainer::kKeep},
    AnswerCase{"cancel ends the load", kConflictCancel, false, "old", TCommentContainer::kAsk}));

TEST(NameImporterTest, LaterConflictsFollowTheChosenMode) {
  TCommentContainer store;
  store.add(1, "a", 0);
  store.add(2, "b", 0);
  int asked = 0;
  TNameImporter importer(store, [&](TNameConflict&) { ++asked; return int(kConflictReplaceAlways); });
  EXPECT_TRUE(importer.importName(1, "A"));
  EXPECT_TRUE(importer.importName(2, "B"));
  EXPECT_TRUE(importer.importName(3, "C"));  // no conflict: stored without asking
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(store.snapshot(), (std::vector<std::pair<uint32_t, std::string>>{{1, "A"}, {2, "B"}, {3, "C"}}));
}

TEST(NameImporterTest, StopWhileWaitingForTheLockEndsTheImport) {
  TCommentContainer store;
  store.add(1, "a", 0);
  std::atomic<bool> stop{false};
  TNameImporter importer(store, nullptr, &stop);
  auto hold = store.hold();  // the user-interface thread holds the lock
  auto worker = std::async(std::launch::async, [&] { return importer.importName(2, "b"); });
  stop = true;
  EXPECT_FALSE(worker.get());
}

}  // namespace
}  // namespace ryx

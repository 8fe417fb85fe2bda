// The names store's text pool: slots, reuse, merging of free neighbours.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/names/text_pool.h"

namespace ryx {
namespace {

uint8_t lengthByte(const char* text) { return uint8_t(text[-1]); }

TEST(TextPoolTest, SlotsLieBackToBack) {
  TTextPool pool;
  char* a = pool.allocText("abc");
  char* b = pool.allocText("de");
  EXPECT_STREQ(a, "abc");
  EXPECT_EQ(lengthByte(a), 4);
  EXPECT_EQ(b, a + 4 + 1);
  EXPECT_EQ(pool.blocks()[0].end, 5u + 4u);
  EXPECT_EQ(pool.blocks()[0].freeBytes, 65536 - 9);
}

TEST(TextPoolTest, LongTextsAreCutTo254Characters) {
  TTextPool pool;
  std::string text(300, 'x');
  char* stored = pool.allocText(text.c_str());
  EXPECT_EQ(std::string(stored), text.substr(0, 254));
  EXPECT_EQ(lengthByte(stored), 255);
  EXPECT_EQ(text.size(), 300u);
}

// Fills the first block so that further texts must reuse free slots.
void fillFirstBlock(TTextPool& pool, std::vector<char*>& slots) {
  std::string text(99, 'f');  // 101 bytes per slot
  while (pool.blocks().size() == 1) slots.push_back(pool.allocText(text.c_str()));
  slots.pop_back();  // that one opened the second block
}

struct MergeCase {
  const char* what;
  std::vector<size_t> freed;  // slot indices freed, in order
  std::vector<uint8_t> lengths;  // length bytes of slots 0.. afterwards, walking the chain
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.what; }

class TextPoolMergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(TextPoolMergeTest, MergesFreeNeighboursBelow256) {
  TTextPool pool;
  std::vector<char*> slots;
  for (int i = 0; i < 4; ++i) slots.push_back(pool.allocText(std::string(99, char('a' + i)).c_str()));
  for (size_t i : GetParam().freed) pool.freeText(slots[i]);
  std::vector<uint8_t> lengths;
  const uint8_t* base = pool.blocks()[0].base.get();
  for (uint32_t at = 0; at < pool.blocks()[0].end; at += base[at] + 1u) lengths.push_back(base[at]);
  EXPECT_EQ(lengths, GetParam().lengths);
  std::set<size_t> distinct(GetParam().freed.begin(), GetParam().freed.end());
  uint32_t freedBytes = uint32_t(distinct.size()) * 101;
  EXPECT_EQ(pool.blocks()[0].freeBytes, int32_t(65536 - 4 * 101 + freedBytes));
}

INSTANTIATE_TEST_SUITE_P(Table, TextPoolMergeTest, ::testing::Values(
    MergeCase{"one slot freed", {1}, {100, 100, 100, 100}},
    MergeCase{"freed after its free predecessor", {1, 2}, {100, 201, 100}},
    MergeCase{"freed before its free successor", {2, 1}, {100, 201, 100}},
    MergeCase{"three in a row stop below 256", {0, 1, 2}, {201, 100, 100}},
    MergeCase{"the middle of three joins one side only", {0, 2, 1}, {201, 100, 100}},
    MergeCase{"freeing twice counts once", {1, 1}, {100, 100, 100, 100}}));

TEST(TextPoolTest, FreedSlotIsReusedInAnEarlierBlock) {
  TTextPool pool;
  std::vector<char*> slots;
  fillFirstBlock(pool, slots);
  // The second block's tail gets too short for a 150-character text.
  std::string filler(99, 'g');
  while (pool.blocks()[1].end + 151 + 1 < TTextPool::kBlockSize) pool.allocText(filler.c_str());
  for (size_t i = 0; i < 300; ++i) pool.freeText(slots[i]);  // plenty of free bytes in block 0
  char* reused = pool.allocText(std::string(150, 'h').c_str());
  const uint8_t* base0 = pool.blocks()[0].base.get();
  ASSERT_GE(reinterpret_cast<const uint8_t*>(reused), base0);
  ASSERT_LT(reinterpret_cast<const uint8_t*>(reused), base0 + TTextPool::kBlockSize);
  EXPECT_EQ(reused, slots[0]);        // the first free slot that is large enough
  EXPECT_EQ(lengthByte(reused), 201);  // taken whole: its length byte stays
  EXPECT_EQ(pool.blocks().size(), 2u);
}

TEST(TextPoolTest, UnknownPointersAreIgnored) {
  TTextPool pool;
  char* a = pool.allocText("abc");
  char outside[4] = "abc";
  pool.freeText(outside);
  pool.freeText(a + 1);  // inside a slot, not at its start
  EXPECT_STREQ(a, "abc");
  EXPECT_EQ(pool.blocks()[0].freeBytes, 65536 - 5);
}

TEST(TextPoolTest, ClearKeepsOneEmptyBlock) {
  TTextPool pool;
  std::vector<char*> slots;
  fillFirstBlock(pool, slots);
  pool.clear();
  ASSERT_EQ(pool.blocks().size(), 1u);
  EXPECT_EQ(pool.blocks()[0].end, 0u);
  EXPECT_EQ(pool.blocks()[0].freeBytes, 65536);
}

}  // namespace
}  // namespace ryx

// Searching the file's bytes: both directions, dialog and context searches,
// the one wrap offer, hits at the first and last byte, patterns longer than
// what is left, case folding, and "search again" resuming at a hit on screen.
#include "core/search/byte_search.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ryx {
namespace {

// 16 bytes: "ab" at 0, "AB" at 6, the word 0x1234 at 10 and "b" as the last byte.
const uint8_t kFile[] = {'a', 'b', 0, 0, 'x', 0, 'A', 'B', 0, 'y', 0x34, 0x12, 0, 'a', 0, 'b'};
const uint32_t kSize = sizeof kFile;

TSearchPattern text(const char* phrase, bool caseSensitive = true) {
  return buildSearchPattern(phrase, kSearchAscii, caseSensitive);
}

TSearchPattern bytes(const char* list) { return buildSearchPattern(list, kSearchByteList, false); }

// What one step of the search returned, "5" for a hit, "wrap" or "none".
std::string describe(const TSearchResult& r) {
  if (r.state == SearchState::WrapOffer) return "wrap";
  if (r.state == SearchState::NotFound) return "none";
  return std::to_string(r.offset);
}

// Runs a search to its end, taking (or declining) every wrap offer.
std::string run(TByteSearch s, bool takeWrap) {
  std::string out;
  for (int i = 0; i < 20; ++i) {
    TSearchResult r = s.next();
    out += (out.empty() ? "" : " ") + describe(r);
    if (r.state == SearchState::NotFound) break;
    if (r.state == SearchState::WrapOffer) {
      if (!takeWrap) break;
      s.wrap();
    }
  }
  return out;
}

struct ScanCase {
  const char* name;
  TSearchPattern pattern;
  bool backward;
  uint32_t start;
  bool context;
  bool takeWrap;
  const char* steps;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ScanTable : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTable, FindsInOrder) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(run(TByteSearch(kFile, kSize, c.pattern, c.backward, c.start, c.context), c.takeWrap), c.steps)
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Search, ScanTable,
    testing::Values(
        // A dialog search starts beside its start: the first byte is reached only by wrapping.
        ScanCase{"forward dialog", text("ab"), false, 0, false, true, "wrap 0 none"},
        ScanCase{"forward dialog declined", text("ab"), false, 0, false, false, "wrap"},
        ScanCase{"forward case folded", text("ab", false), false, 0, false, true, "6 wrap 0 6 none"},
        // A context search tests its start and never offers to wrap.
        ScanCase{"forward context", text("ab"), false, 0, true, true, "0 none"},
        ScanCase{"context folded", text("ab", false), false, 1, true, true, "6 none"},
        // Backward from the start wraps to the end and comes down again.
        ScanCase{"backward dialog", text("ab", false), true, 6, false, true, "0 wrap 6 0 none"},
        ScanCase{"backward context at end", bytes("62"), true, 15, true, true, "15 1 none"},
        ScanCase{"backward from 0 wraps to last byte", bytes("62"), true, 0, false, true, "wrap 15 1 none"},
        // The last byte, and a pattern longer than what is left behind the start.
        ScanCase{"last byte forward", bytes("0062"), false, 5, false, true, "14 wrap 14 none"},
        ScanCase{"value", buildSearchPattern("1234", kSearchHexValue, false), false, 3, false, true,
                 "10 wrap 10 none"},
        ScanCase{"longer than what is left", bytes("620000"), false, 14, false, true, "wrap 1 none"},
        ScanCase{"unicode folded", buildSearchPattern("AB", kSearchUnicode, false), false, 0, true, false, "none"},
        ScanCase{"all but the first byte", bytes("620000780041420079341200610062"), false, 0, true, true, "1 none"},
        ScanCase{"as long as the file, no match", bytes("62000078004142007934120061006200"), false, 0, true, true,
                 "none"},
        ScanCase{"whole file is the pattern", bytes("61620000780041420079341200610062"), false, 0, true, true,
                 "0 none"}));

TEST(ByteSearch, UnicodeTextIgnoresCase) {
  const uint8_t wide[] = {0x10, 'a', 0, 'b', 0, 0x20};
  TByteSearch s(wide, sizeof wide, buildSearchPattern("AB", kSearchUnicode, false), false, 0, false);
  EXPECT_EQ(describe(s.next()), "1");
}

TEST(ByteSearch, FoldingTouchesLettersOnly) {
  // '@' + 32 is '`' and '[' + 32 is '{': neither may match when case is ignored.
  const uint8_t file[] = {'`', '{', '@', '['};
  TByteSearch s(file, sizeof file, text("@[", false), false, 0, true);
  EXPECT_EQ(describe(s.next()), "2");
}

TEST(ByteSearch, PatternLongerThanTheFileIsRefused) {
  const TSearchPattern p = bytes("0102030405060708090A0B0C0D0E0F1011");
  EXPECT_FALSE(patternFits(p, kSize));
  EXPECT_TRUE(patternFits(p, 17));
  EXPECT_EQ(describe(TByteSearch(kFile, kSize, p, false, 0, true).next()), "none");
}

TEST(ByteSearch, RunSearchAsksOnceAtTheWrapOffer) {
  int asked = 0;
  TByteSearch yes(kFile, kSize, text("ab"), false, 3, false);
  EXPECT_EQ(describe(runSearch(yes, [&] { return ++asked, true; })), "0");
  TByteSearch yesNothing(kFile, kSize, text("zz"), false, 3, false);
  EXPECT_EQ(describe(runSearch(yesNothing, [&] { return ++asked, true; })), "none");
  TByteSearch no(kFile, kSize, text("ab"), false, 3, false);
  EXPECT_EQ(describe(runSearch(no, [&] { return ++asked, false; })), "none");
  EXPECT_EQ(asked, 3);
}

TEST(ByteSearch, WrapQuestionsFollowDirectionAndCase) {
  EXPECT_EQ(wrapQuestion(false, false).caption, "到达结束文件");
  EXPECT_EQ(wrapQuestion(false, true).caption, "到达结束的文件");
  EXPECT_EQ(wrapQuestion(true, false).caption, "达到期初的文件");
  EXPECT_EQ(wrapQuestion(true, false).text, "没有查找到它!\n你想在文件末尾继续搜索?");
  EXPECT_EQ(wrapQuestion(true, true).text, "没有查找到它!\n您想要继续在文件末尾搜索吗?");
  EXPECT_EQ(wrapQuestion(false, false).buttons, MsgButtons::YesNo);
}

TEST(ByteSearch, ResumesAtALastHitStillOnScreen) {
  // Six rows starting at 100, 110, ..., 150 and the end 160.
  const std::vector<uint32_t> rows = {100, 110, 120, 130, 140, 150, 160};
  struct Case {
    uint32_t start, lastHit, expected;
  } cases[] = {
      {100, 112, 112},         // second row
      {100, 139, 139},         // third row from the bottom
      {100, 105, 100},         // first row: not counted
      {100, 140, 100},         // second row from the bottom: not counted
      {115, 112, 115},         // start already past the hit
      {100, 0xFFFFFFFF, 100},  // no hit yet
  };
  for (const Case& c : cases) EXPECT_EQ(searchResumeOffset(c.start, c.lastHit, rows), c.expected) << c.lastHit;
  EXPECT_EQ(searchResumeOffset(0, 5, {0, 10}), 0u);
}

}  // namespace
}  // namespace ryx

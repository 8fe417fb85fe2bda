// The phrase as the search dialog takes it: value and byte-list types, the
// fall-back to a text, refusals, case folding and the 78-character cut.
#include "core/search/search_phrase.h"

#include <gtest/gtest.h>

namespace ryx {
namespace {

using Bytes = std::vector<uint8_t>;

struct PhraseCase {
  const char* phrase;
  SearchType type;
  bool caseSensitive;
  SearchType searched;
  Bytes bytes;
  const char* field;  // the edit field afterwards
};

class PhraseTable : public testing::TestWithParam<PhraseCase> {};

TEST_P(PhraseTable, BuildsThePattern) {
  const PhraseCase& c = GetParam();
  TSearchPattern p = buildSearchPattern(c.phrase, c.type, c.caseSensitive);
  ASSERT_FALSE(p.refused) << p.refusal.caption;
  EXPECT_EQ(p.type, c.searched);
  EXPECT_EQ(p.bytes, c.bytes);
  EXPECT_EQ(p.phrase, c.field);
}

INSTANTIATE_TEST_SUITE_P(
    Search, PhraseTable,
    testing::Values(
        // Hex values: whole bytes, least significant first, the field rewritten in capitals.
        PhraseCase{"6a12", kSearchHexValue, false, kSearchHexValue, {0x12, 0x6A}, "6A12"},
        PhraseCase{"abc", kSearchHexValue, false, kSearchHexValue, {0xBC, 0x0A}, "0ABC"},
        PhraseCase{"7", kSearchHexValue, false, kSearchHexValue, {0x07}, "07"},
        PhraseCase{"DEADBEEF", kSearchHexValue, false, kSearchHexValue, {0xEF, 0xBE, 0xAD, 0xDE}, "DEADBEEF"},
        PhraseCase{"0000001", kSearchHexValue, false, kSearchHexValue, {0x01, 0x00, 0x00, 0x00}, "00000001"},
        // Decimal values: a leading zero means 16 bits; too large a value saturates.
        PhraseCase{"0100", kSearchDecimalValue, false, kSearchDecimalValue, {0x64, 0x00}, "0100"},
        PhraseCase{"100", kSearchDecimalValue, false, kSearchDecimalValue, {0x64, 0, 0, 0}, "100"},
        PhraseCase{"9999999999", kSearchDecimalValue, false, kSearchDecimalValue, {0xFF, 0xFF, 0xFF, 0xFF},
                   "9999999999"},
        PhraseCase{"0", kSearchDecimalValue, false, kSearchDecimalValue, {0, 0}, "0"},
        // Byte lists: pairs, high digit first.
        PhraseCase{"010203A405e607", kSearchByteList, false, kSearchByteList,
                   {0x01, 0x02, 0x03, 0xA4, 0x05, 0xE6, 0x07}, "010203A405e607"},
        // Two or more strangers make a value or byte-list phrase a text.
        PhraseCase{"hello world", kSearchHexValue, true, kSearchAscii,
                   {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "hello world"},
        PhraseCase{"12 34 56", kSearchByteList, true, kSearchAscii, {'1', '2', ' ', '3', '4', ' ', '5', '6'},
                   "12 34 56"},
        PhraseCase{"x1y", kSearchDecimalValue, false, kSearchAscii, {'X', '1', 'Y'}, "x1y"},
        // Texts: letters folded to capitals unless case counts; Unicode adds a zero byte each.
        PhraseCase{"Ab-z", kSearchAscii, false, kSearchAscii, {'A', 'B', '-', 'Z'}, "Ab-z"},
        PhraseCase{"Ab-z", kSearchAscii, true, kSearchAscii, {'A', 'b', '-', 'z'}, "Ab-z"},
        PhraseCase{"AB", kSearchUnicode, false, kSearchUnicode, {'A', 0, 'B', 0}, "AB"},
        PhraseCase{"ab", kSearchUnicode, true, kSearchUnicode, {'a', 0, 'b', 0}, "ab"},
        // Bytes above 0x7F are no letters.
        PhraseCase{"\xE4\xF6", kSearchAscii, false, kSearchAscii, {0xE4, 0xF6}, "\xE4\xF6"}));

struct RefusalCase {
  const char* phrase;
  SearchType type;
  const char* caption;
};

class RefusalTable : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTable, RefusesWithTheTypesMessage) {
  const RefusalCase& c = GetParam();
  TSearchPattern p = buildSearchPattern(c.phrase, c.type, false);
  ASSERT_TRUE(p.refused);
  EXPECT_EQ(p.refusal.caption, c.caption);
  EXPECT_EQ(p.refusal.icon, MsgIcon::Exclamation);
  EXPECT_TRUE(p.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Search, RefusalTable,
    testing::Values(RefusalCase{"12g4", kSearchHexValue, "无效的hex 值"},
                    RefusalCase{"", kSearchHexValue, "无效的hex 值"},
                    RefusalCase{"123456789", kSearchHexValue, "无效的hex 值"},
                    // only the first eight characters count their strangers
                    RefusalCase{"1234567x9zz", kSearchHexValue, "无效的hex 值"},
                    RefusalCase{"12a", kSearchDecimalValue, "无效的十进制值"},
                    RefusalCase{"12345678901", kSearchDecimalValue, "无效的十进制值"},
                    RefusalCase{"1234567", kSearchByteList, "无效的字节列表格式"},
                    RefusalCase{"12 34", kSearchByteList, "无效的字节列表格式"},
                    RefusalCase{"", kSearchByteList, "无效的字节列表格式"},
                    RefusalCase{"", kSearchAscii, "无效的ASCII 字串"},
                    RefusalCase{"", kSearchUnicode, "无效的Unicode 字符串"}));

TEST(SearchPhrase, KeepsTheFirst78Characters) {
  const std::string longText(100, 'q');
  TSearchPattern p = buildSearchPattern(longText, kSearchAscii, true);
  EXPECT_EQ(p.phrase.size(), kSearchPhraseLength);
  EXPECT_EQ(p.bytes.size(), kSearchPhraseLength);
  // Past the cut a byte list of an odd length becomes even and valid.
  TSearchPattern list = buildSearchPattern(std::string(79, 'A'), kSearchByteList, false);
  ASSERT_FALSE(list.refused);
  EXPECT_EQ(list.bytes, Bytes(39, 0xAA));
}

TEST(SearchPhrase, UnknownTypeReadsAsHexValue) {
  TSearchPattern p = buildSearchPattern("ff", SearchType(9), false);
  EXPECT_EQ(p.type, kSearchHexValue);
  EXPECT_EQ(p.bytes, Bytes{0xFF});
}

}  // namespace
}  // namespace ryx

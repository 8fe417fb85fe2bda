// The search dialog's choices in the settings file: out-of-range values read
// as the first choice, and what is written reads back.
#include <gtest/gtest.h>

#include "../temp_dir.h"
#include "core/search/search_choices.h"

namespace ryx {
namespace {

// Each case writes a fresh file into its own temporary folder, so no choice can carry over from
// the case before. Section and key names match whatever their case, and a file without a [Dialogs]
// section reads all three choices as their first values.
TEST(SearchChoices, ReadFromTheDialogsSection) {
  struct Case {
    const char* file;
    SearchType type;
    bool backward;
    bool caseSensitive;
  };
  // SearchCase counts any nonzero value as case-sensitive, so 7 and -1 both give true. SearchDir
  // reads as backward only for 1, so 2 and -1 both give forward. A SearchType of 5 or -1 is out of
  // range and reads as the hex value.
  const Case cases[] = {
      {"", kSearchHexValue, false, false},
      {"[Dialogs]\r\nSearchType=4\r\nSearchDir=1\r\nSearchCase=7\r\n", kSearchUnicode, true, true},
      {"[dialogs]\r\nsearchtype=3\r\n", kSearchAscii, false, false},
      {"[Dialogs]\r\nSearchType=5\r\nSearchDir=2\r\nSearchCase=0\r\n", kSearchHexValue, false, false},
      {"[Dialogs]\r\nSearchType=-1\r\nSearchDir=-1\r\nSearchCase=-1\r\n", kSearchHexValue, false, true},
      {"[Other]\r\nSearchType=2\r\n", kSearchHexValue, false, false},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const TSearchChoices read = readSearchChoices(TProfileFile(dir.write("s.ini", c.file)));
    EXPECT_EQ(read.type, c.type) << c.file;
    EXPECT_EQ(read.backward, c.backward) << c.file;
    EXPECT_EQ(read.caseSensitive, c.caseSensitive) << c.file;
  }
}

TEST(SearchChoices, WrittenAsOneDigitEachAndReadBack) {
  test::TempDir dir;
  TProfileFile profile(dir.write("s.ini", "[General]\r\nFont_size=15\r\n"));
  ASSERT_TRUE(writeSearchChoices(profile, TSearchChoices{kSearchByteList, true, true}));
  // The [General] line is kept as it was, and [Dialogs] is appended after it. kSearchByteList is
  // written as 2 and each true flag as 1.
  EXPECT_EQ(test::TempDir::read(profile.path()),
            "[General]\r\nFont_size=15\r\n[Dialogs]\r\nSearchType=2\r\nSearchDir=1\r\nSearchCase=1\r\n");
  const TSearchChoices back = readSearchChoices(profile);
  EXPECT_EQ(back.type, kSearchByteList);
  EXPECT_TRUE(back.backward);
  EXPECT_TRUE(back.caseSensitive);
}

}  // namespace
}  // namespace ryx

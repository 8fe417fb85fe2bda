// Def-file lines: comments, the EXPORTS section start and "NAME @ORDINAL".
#include "core/names/def_file.h"

#include <gtest/gtest.h>

#include <string>

namespace ryx {
namespace {

// Empty lines, blank lines and lines whose first non-blank is ';' are skipped. The EXPORTS start
// is found case-insensitively, either alone or after a LIBRARY word. A plain LIBRARY line, another
// keyword or the shorter EXPORT does not start the section.
TEST(DefFileTest, SkippedLinesAndSectionStart) {
  struct {
    const char* line;
    bool skipped, start;
  } cases[] = {
      {"", true, false},
      {"   \t", true, false},
      {"  ; EXPORTS in a comment", true, false},
      {"EXPORTS", false, true},
      {"\texports", false, true},
      {"LIBRARY mylib.dll", false, false},
      {"LIBRARY EXPORTS", false, true},
      {"library\t  Exports", false, true},
      {"DESCRIPTION 'x'", false, false},
      {"EXPORT", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isDefSkipped(c.line), c.skipped) << c.line;
    EXPECT_EQ(isDefExportsStart(c.line), c.start) << c.line;
  }
}

// An entry needs a name, '@' and a decimal ordinal that fits in 32 bits, with blanks or tabs
// allowed around '@'. Text after the ordinal must be separated by whitespace. The name is kept
// whole, '=' included.
TEST(DefFileTest, EntryLines) {
  struct {
    const char* line;
    bool entry;
    const char* name;
    uint32_t ordinal;
  } cases[] = {
      {"    MyFunc   @3", true, "MyFunc", 3},
      {"MyFunc @ 3", true, "MyFunc", 3},
      {"\tMyFunc\t@\t12\tNONAME", true, "MyFunc", 12},
      {"MyFunc @3 NONAME", true, "MyFunc", 3},
      {"MyFunc=Inner @7", true, "MyFunc=Inner", 7},
      {"MyFunc @4294967295", true, "MyFunc", 0xFFFFFFFF},
      {"MyFunc @4294967296", false, "", 0},  // beyond 32 bits
      {"MyFunc @3NONAME", false, "", 0},
      {"MyFunc", false, "", 0},
      {"MyFunc DATA", false, "", 0},
      {"MyFunc @", false, "", 0},
      {"MyFunc @x", false, "", 0},
      {"@3", false, "", 0},
      {"", false, "", 0},
  };
  for (const auto& c : cases) {
    TDefEntry e;
    ASSERT_EQ(parseDefEntry(c.line, e), c.entry) << c.line;
    if (!c.entry) continue;
    EXPECT_EQ(std::string(e.name), c.name) << c.line;
    EXPECT_EQ(e.ordinal, c.ordinal) << c.line;
  }
}

}  // namespace
}  // namespace ryx

// Splitting marked-up lines into runs of one colour, the colours of the
// codes, and the plain text that the command line prints.
#include <gtest/gtest.h>

#include "core/listing/coloured_runs.h"
#include "core/disasm/markup_codes.h"
#include "core/listing/plain_text.h"

namespace ryx {
namespace {

// A comparable copy of one run, so whole run lists can be checked with EXPECT_EQ.
struct Piece {
  std::string text;
  uint8_t textCode, backgroundCode;
  bool operator==(const Piece& o) const {
    return text == o.text && textCode == o.textCode && backgroundCode == o.backgroundCode;
  }
};

// Copies the runs into strings. capacity must not exceed 16, the size of the local array.
std::vector<Piece> runsOf(const char* line, uint32_t capacity = 16) {
  TColourRun runs[16];
  uint32_t n = splitColouredRuns(line, runs, capacity);
  std::vector<Piece> out;
  for (uint32_t i = 0; i < n; ++i) out.push_back({std::string(runs[i].text, runs[i].length), runs[i].textCode, runs[i].backgroundCode});
  return out;
}

// A 0x1E byte plus one code switches colour. Low codes set the text colour, codes such as 0x45 or
// 0x50 set the background, and 0x40 returns to the line background. A 0x1F byte plus one byte is
// skipped.
TEST(ColouredRunsTest, Split) {
  const uint8_t T = kColourText, L = kBackgroundLine;
  struct {
    const char* name;
    const char* line;
    std::vector<Piece> runs;
  } cases[] = {
      {"plain", "nop   ", {{"nop   ", T, L}}},
      {"a coloured number", "call  \x1E\x02" "00401020\x1E\xFF",
       {{"call  ", T, L}, {"00401020", kColourCallRef, L}}},
      {"relocated bytes keep the text colour", "\x1E\x50" "68\x1E\x40" "00",
       {{"68", T, 0x50}, {"00", T, L}}},
      {"traced bytes", "\x1E\x45" "90\x1E\x40", {{"90", T, 0x45}}},
      {"codes without a colour of their own", "\x1E\x4C" "x", {{"x", 0x4C, L}}},
      {"a marker left in the text is skipped", "a\x1F\x01" "b", {{"a", T, L}, {"b", T, L}}},
      {"a switch cut in half ends the line", "a\x1E", {{"a", T, L}}},
  };
  for (const auto& c : cases) EXPECT_EQ(runsOf(c.line), c.runs) << c.name;
  // Three runs are present, but a capacity of 2 stops the split after two.
  EXPECT_EQ(runsOf("a\x1E\x01" "b\x1E\x02" "c", 2).size(), 2u) << "capacity";
}

// Codes without a colour entry, such as 0x4C, fall back to the text colour.
TEST(ColouredRunsTest, Colours) {
  TColors c;
  EXPECT_EQ(textColour(kColourMemoryRef, c), c.Memory_ref);
  EXPECT_EQ(textColour(kColourCallRefAlt, c), c.Call_ref);
  EXPECT_EQ(textColour(kColourPRefTRef, c), c.PRefT_ref);
  EXPECT_EQ(textColour(0x4C, c), c.Text);
  EXPECT_EQ(textColour(kColourText, c), c.Text);
  uint32_t rgb = 0;
  // The line background yields false, meaning there is no background colour of its own to paint.
  EXPECT_FALSE(backgroundColour(kBackgroundLine, rgb));
  ASSERT_TRUE(backgroundColour(0x45, rgb));  // written and executed
  EXPECT_EQ(rgb, 0xF0D0F0u);
  ASSERT_TRUE(backgroundColour(0x42, rgb));  // read
  EXPECT_EQ(rgb, 0xD0F0D0u);
  ASSERT_TRUE(backgroundColour(kBackgroundRelocFirst, rgb));
  EXPECT_EQ(rgb, 0xC8C8FFu);
  ASSERT_TRUE(backgroundColour(kBackgroundRelocRest, rgb));
  EXPECT_EQ(rgb, 0xE8E8FFu);
}

// stripMarkup drops each 0x1E and 0x1F pair and a lone trailing 0x1E. makePlain instead turns each
// 0x1E and 0x1F into '.' and keeps the byte behind a 0x1F.
TEST(ColouredRunsTest, StripAndPlainText) {
  char line[] = "\x1E\x09 a\x1E\x02" "00401020\x1E\xFF" ",\x1F\x01" "1\x1E";
  stripMarkup(line);
  EXPECT_STREQ(line, " a00401020,1");
  std::string name("Exit\x1F\x02Process\x1E");
  makePlain(name);
  EXPECT_EQ(name, "Exit.\x02Process.");
}

}  // namespace
}  // namespace ryx

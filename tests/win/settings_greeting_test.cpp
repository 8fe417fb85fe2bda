/*
 * Starts the application with different INI contents and checks four things: the greeting box, the
 * version it writes back, the listing font chosen from Font_size, and the relocation-marks button.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app_harness.h"
#include "core/settings/settings.h"
#include "win/shell/globals.h"

namespace ryx::test {
namespace {

// Reads the whole file into a string; if the file cannot be opened, the result is an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct GreetingCase {
  const char* what;
  // An empty string means the harness starts with no INI file.
  const char* ini;  // "" for no file
  const char* caption;  // "" for no greeting
};

class Greetings : public ::testing::TestWithParam<GreetingCase> {};

TEST_P(Greetings, GreetOnceAndWriteTheVersion) {
  const GreetingCase& c = GetParam();
  TempDir dir;
  {
    AppHarness h(dir, c.ini);
    h.start();
    // A non-empty caption means exactly one greeting is expected.
    size_t expected = *c.caption ? 1 : 0;
    ASSERT_EQ(h.prompts.messages.size(), expected) << c.what;
    if (expected) {
      EXPECT_EQ(h.prompts.messages[0].caption, c.caption);
      EXPECT_EQ(h.prompts.messages[0].owner, nullptr);
      EXPECT_EQ(h.prompts.messages[0].buttons, MsgButtons::Ok);
    }
  }
  const std::string iniPath = dir.file("RYX-DASM.INI");
  TProfileFile ini(iniPath);
  // Every case ends with Version=2350 in the file, even when the INI started with a newer 9999.
  EXPECT_EQ(ini.getInt("General", "Version", 0), 2350) << c.what;

  // The next start greets no more.
  std::string kept = ReadFile(iniPath);
  // Restarts with the file the first run left; because that file now holds the current version, no
  // greeting should appear.
  AppHarness again(dir, kept);
  again.start();
  EXPECT_TRUE(again.prompts.messages.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Greetings,
    ::testing::Values(GreetingCase{"first start", "", "欢迎使用 RYX-Dasm ;D"},
                      GreetingCase{"upgrade", "[General]\nVersion=2000\nOpenFileOnStartup=0\n",
                                   "欢迎至新版本的 RYX-Dasm ;D"},
                      GreetingCase{"newer program", "[General]\nVersion=9999\nOpenFileOnStartup=0\n", ""},
                      GreetingCase{"same version", "[General]\nVersion=2350\nOpenFileOnStartup=0\n", ""}));

TEST(Settings, FontSizeChoosesTheListingFace) {
  struct Case { const char* ini; const wchar_t* face; };
  // Without Font_size the listing uses Fixedsys; Font_size=14 selects the other face.
  const Case cases[] = {{"[General]\nVersion=2350\nOpenFileOnStartup=0\n", L"Fixedsys"},
                        {"[General]\nVersion=2350\nOpenFileOnStartup=0\nFont_size=14\n", L"\x5B8B\x4F53"}};
  for (const Case& c : cases) {
    TempDir dir;
    AppHarness h(dir, c.ini);
    h.start();
    LOGFONTW lf = {};
    GetObjectW(h.doc().Listing().Font(), sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, c.face);
    // The font height in pixels equals the Font_size setting.
    EXPECT_EQ(uint32_t(lf.lfHeight), h.app().Settings().Font_size);
    EXPECT_GT(h.doc().Listing().LineHeight(), 0);
    EXPECT_GT(h.doc().Listing().CharWidth(), 0);
  }
}

TEST(Settings, RelocationMarksButtonFollowsTheSetting) {
  TempDir dir;
  AppHarness h(dir, "[General]\nVersion=2350\nOpenFileOnStartup=0\nMarkBasedRelocations=1\n");
  h.start();
  // MarkBasedRelocations=1 starts the relocation-marks button pressed, while an unrelated toggle
  // stays up.
  EXPECT_EQ(h.app().RelocMarksButton->GetButtonState(), win::TButtonState::Down);
  EXPECT_EQ(h.app().AutoStringsButton->GetButtonState(), win::TButtonState::Up);
}

}  // namespace
}  // namespace ryx::test

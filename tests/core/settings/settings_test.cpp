/*
 * Tests the settings file layer. TProfileFile reads integers with system-profile rules and
 * case-insensitive names, and writes single keys while keeping every other line. loadSettings
 * fills TSettings with defaults or stored values, stamps the version, and reports a greeting once.
 * loadDocumentSettings reads the per-document switches. formIniPath puts the settings file name
 * beside the program's path.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings/settings.h"
#include "core/shell/ini_path.h"
#include "../temp_dir.h"

namespace ryx {
namespace {

using test::TempDir;

TEST(ProfileFileTest, ReadsAsTheSystemDoes) {
  TempDir dir;
  // The text mixes a comment line, blanks around '=', an empty value, a word, leading digits, a
  // negative number, a quoted number and a lower-case section name.
  TProfileFile p(dir.write("a.ini",
                           "; comment\r\n[General]\r\nFont_size = 14\r\nEmpty=\r\nWord=abc\r\nLead=12ab\r\n"
                           "Neg=-7\r\nQuoted=\"5\"\r\n[colors]\r\nText=255\r\n"));
  struct Case { const char* section; const char* key; int32_t def; int32_t want; };
  // An empty value falls back to the default (9), but "abc" gives 0. "12ab" gives its leading 12,
  // and "\"5\"" gives 5. A key from another section is not found, so Colors/Font_size returns the
  // default 3.
  for (const Case& c : {Case{"General", "Font_size", 15, 14}, Case{"GENERAL", "font_SIZE", 15, 14},
                        Case{"General", "Missing", 15, 15}, Case{"Missing", "Font_size", 15, 15},
                        Case{"General", "Empty", 9, 9}, Case{"General", "Word", 9, 0},
                        Case{"General", "Lead", 9, 12}, Case{"General", "Neg", 9, -7},
                        Case{"General", "Quoted", 9, 5}, Case{"Colors", "Text", 0, 255},
                        Case{"Colors", "Font_size", 3, 3}}) {
    EXPECT_EQ(p.getInt(c.section, c.key, c.def), c.want) << c.section << "/" << c.key;
  }
  // A missing file reads every key as its default.
  EXPECT_EQ(TProfileFile(dir.file("none.ini")).getInt("General", "Version", 4), 4);
}

TEST(ProfileFileTest, WritesKeepEverythingElse) {
  TempDir dir;
  std::string path = dir.write("a.ini", "; keep me\r\n[General]\r\nVersion=2000\r\nOther=1\r\n\r\n[Colors]\r\nText=1\r\n");
  TProfileFile p(path);
  // The replaced key takes the spelling passed in ("VERSION"). The comment line and the blank line
  // before [Colors] survive unchanged.
  ASSERT_TRUE(p.writeString("general", "VERSION", "2350"));  // replaced in place, case-insensitively
  ASSERT_TRUE(p.writeString("Colors", "Cursor", "42"));      // appended to its section
  ASSERT_TRUE(p.writeString("Dialogs", "SearchType", "3"));  // a new section at the end
  EXPECT_EQ(TempDir::read(path),
            "; keep me\r\n[General]\r\nVERSION=2350\r\nOther=1\r\n\r\n[Colors]\r\nText=1\r\nCursor=42\r\n"
            "[Dialogs]\r\nSearchType=3\r\n");
  EXPECT_EQ(p.getInt("General", "Version", 0), 2350);
}

TEST(ProfileFileTest, WriteCreatesTheFileAndFailsWhereItCannot) {
  TempDir dir;
  TProfileFile p(dir.file("new.ini"));
  ASSERT_TRUE(p.writeInt("General", "Version", 2350));
  EXPECT_EQ(TempDir::read(dir.file("new.ini")), "[General]\r\nVersion=2350\r\n");
  EXPECT_FALSE(TProfileFile(dir.file("no/such/dir/x.ini")).writeString("a", "b", "c"));
  // The failed write leaves no extra file behind in the folder.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"new.ini"});  // nothing left beside it
  // A folder of that name is neither read nor replaced.
  std::filesystem::create_directories(dir.file("folder.ini"));
  // A directory with the file's name reads as defaults, writing to it fails, and the directory
  // stays.
  EXPECT_EQ(TProfileFile(dir.file("folder.ini")).getInt("General", "Version", 7), 7);
  EXPECT_FALSE(TProfileFile(dir.file("folder.ini")).writeInt("General", "Version", 2350));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.ini")));
}

TEST(SettingsTest, GreetingsAndVersion) {
  struct Case { const char* what; const char* file; Greeting greeting; };
  // A missing file or a missing Version key counts as a first start. Only a version below 2350
  // counts as an upgrade, and -5 gives no greeting.
  const Case cases[] = {
      {"no file: first start", nullptr, Greeting::FirstStart},
      {"no Version key: first start", "[General]\r\nFont_size=14\r\n", Greeting::FirstStart},
      {"older version: upgrade", "[General]\r\nVersion=2000\r\n", Greeting::Upgrade},
      {"same version: nothing", "[General]\r\nVersion=2350\r\n", Greeting::None},
      {"newer version: nothing", "[General]\r\nVersion=9999\r\n", Greeting::None},
      {"negative version: nothing", "[General]\r\nVersion=-5\r\n", Greeting::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // A null text means the file is never created before loading.
    std::string path = c.file ? dir.write("RYX-DASM.INI", c.file) : dir.file("RYX-DASM.INI");
    TProfileFile p(path);
    TSettings s;
    EXPECT_EQ(loadSettings(p, s), c.greeting);
    EXPECT_EQ(p.getInt("General", "Version", 0), 2350);
    EXPECT_EQ(loadSettings(p, s), Greeting::None) << "the greeting shows once";
  }
  EXPECT_STREQ(greetingCaption(Greeting::FirstStart), "欢迎使用 RYX-Dasm ;D");
  EXPECT_STREQ(greetingCaption(Greeting::Upgrade), "欢迎至新版本的 RYX-Dasm ;D");
}

TEST(SettingsTest, DefaultsAndStoredValues) {
  TempDir dir;
  TProfileFile empty(dir.file("none.ini"));
  TSettings s;
  s.Font_size = 99;  // overwritten: every holder starts at its default
  loadSettings(empty, s);
  EXPECT_EQ(s.Font_size, 15u);
  EXPECT_EQ(s.Min_string_length, 4u);
  EXPECT_EQ(s.colors.Cursor, 0x4040C0u);
  EXPECT_EQ(s.colors.Background, 0xFFFFFFu);
  EXPECT_EQ(s.Emulate_API, 1u);
  TDocumentSettings d = loadDocumentSettings(empty);
  EXPECT_EQ(d.OpenFileOnStartup, 1u);
  EXPECT_EQ(d.ShowCodeReferences, 1u);
  EXPECT_EQ(d.ScanMode, 0u);

  TProfileFile stored(dir.write("s.ini",
                                "[Colors]\r\nText=16711680\r\n[General]\r\nFont_size=14\r\nDump_rows=30\r\n"
                                "MarkBasedRelocations=1\r\nScanMode=1\r\nOpenFileOnStartup=0\r\nEmulate_API=0\r\n"));
  loadSettings(stored, s);
  EXPECT_EQ(s.colors.Text, 0xFF0000u);
  EXPECT_EQ(s.Font_size, 14u);
  EXPECT_EQ(s.Dump_rows, 30u);
  EXPECT_EQ(s.MarkBasedRelocations, 1u);
  EXPECT_EQ(s.Emulate_API, 0u);
  d = loadDocumentSettings(stored);
  EXPECT_EQ(d.ScanMode, 1u);
  EXPECT_EQ(d.OpenFileOnStartup, 0u);
}

TEST(SettingsTest, AutoModeKeyAndItsOlderSpelling) {
  struct Case { const char* file; uint32_t want; };
  // Without Auto_mode the older AutoMode key is read. When both are present, Auto_mode wins, so
  // the last case gives 0 despite AutoMode=1.
  for (const Case& c : {Case{"", 0}, Case{"[FixedRegs]\r\nAuto_mode=1\r\n", 1},
                        Case{"[FixedRegs]\r\nAutoMode=1\r\n", 1},
                        Case{"[FixedRegs]\r\nAutoMode=1\r\nAuto_mode=0\r\n", 0}}) {
    TempDir dir;
    TProfileFile p(dir.write("a.ini", c.file));
    TSettings s;
    loadSettings(p, s);
    EXPECT_EQ(s.Auto_mode, c.want) << c.file;
  }
}

TEST(IniPathTest, BesideTheProgram) {
  struct Case { std::string module; std::string want; };
  // The part after the last backslash is replaced by RYX-DASM.INI, and a name without a backslash
  // becomes RYX-DASM.INI alone. A 240-character folder gives a 256-character result, which is
  // kept. A 246-character folder would give 262 characters, so the result is empty. A
  // 258-character module path also gives empty, while one of 257 does not.
  for (const Case& c : {Case{"C:\\Tools\\ryxdasm.exe", "C:\\Tools\\RYX-DASM.INI"},
                        Case{"C:\\ryxdasm.exe", "C:\\RYX-DASM.INI"},
                        Case{"ryxdasm.exe", "RYX-DASM.INI"},
                        Case{"", ""},
                        Case{"C:\\" + std::string(254, 'x'), "C:\\RYX-DASM.INI"},  // 257 characters
                        Case{"C:\\" + std::string(246, 'd') + "\\a.exe", ""},  // the name would not fit
                        Case{"C:\\" + std::string(240, 'd') + "\\a.exe",
                             "C:\\" + std::string(240, 'd') + "\\RYX-DASM.INI"},
                        Case{"C:\\" + std::string(255, 'x'), ""}}) {
    EXPECT_EQ(formIniPath(c.module), c.want) << c.module.size();
  }
}

}  // namespace
}  // namespace ryx

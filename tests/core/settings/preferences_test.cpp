/*
 * Covers the preferences dialog without its window. Number fields are parsed as saturating signed
 * decimals, and the three numbers are range-checked in a fixed order. The dialog's opening values
 * come from the settings holders, except for four switches that are read from the file. Confirming
 * writes every key and updates the holders, and loadSettings followed by preferencesShown
 * reproduces what the dialog held.
 */
#include "core/settings/preferences.h"

#include <gtest/gtest.h>

#include "../temp_dir.h"

namespace ryx {
namespace {

using test::TempDir;

TEST(PreferencesTest, NumberFieldsReadAsSignedDecimals) {
  struct Case { const char* text; int32_t want; };
  // A leading blank and a plus sign are accepted. An empty field, trailing letters ("12ab"), or a
  // lone sign give 0, unlike getInt, which reads 12 from "12ab". Eleven digits saturate to
  // INT32_MAX or INT32_MIN.
  for (const Case& c : {Case{"4", 4}, Case{" 18", 18}, Case{"-3", -3}, Case{"+7", 7}, Case{"", 0},
                        Case{"abc", 0}, Case{"12ab", 0}, Case{"-", 0}, Case{"99999999999", INT32_MAX},
                        Case{"-99999999999", INT32_MIN}}) {
    EXPECT_EQ(decimalFieldValue(c.text), c.want) << '"' << c.text << '"';
  }
}

// Only the first failing number is reported, in the order string length,
// font size, dump rows; the limits themselves pass.
TEST(PreferencesTest, NumbersAreCheckedInOrder) {
  const std::string length = "将需要的最小的字符\n要注意到作为字符串大于1!";
  const std::string font = "该字体大小(高度) 必须是介于6 和18 像素!";
  const std::string rows = "转储窗口行的数量是3至30行!";
  struct Case { int32_t length, font, rows; std::string refusal; };
  // The cases show these limits: string length at least 2, font 6 to 18, dump rows 3 to 30. For
  // {1, 19, 31} all three numbers fail, but only the length message comes back. For {4, 5, 31} the
  // font message wins over the rows message.
  for (const Case& c : {Case{2, 6, 3, ""}, Case{4, 18, 30, ""}, Case{1, 15, 6, length}, Case{0, 15, 6, length},
                        Case{1, 19, 31, length}, Case{4, 19, 6, font}, Case{4, 5, 31, font},
                        Case{4, 15, 31, rows}, Case{4, 15, 2, rows}}) {
    TPreferences p;
    // The comma operator sets all three fields in one statement. Every other TPreferences field
    // keeps its default.
    p.Min_string_length = c.length, p.Font_size = c.font, p.Dump_rows = c.rows;
    const auto refusal = preferenceNumbersRefusal(p);
    ASSERT_EQ(refusal.has_value(), !c.refusal.empty()) << c.length << " " << c.font << " " << c.rows;
    if (!refusal) continue;
    EXPECT_EQ(refusal->text, c.refusal);
    EXPECT_EQ(refusal->caption, "无效的值");
    // All three messages share one caption and the Information icon. Only the text tells them
    // apart.
    EXPECT_EQ(refusal->icon, MsgIcon::Information);
  }
}

// The dialog opens with the holders, except the switches only the file keeps.
TEST(PreferencesTest, OpeningShowsHoldersAndFileSwitches) {
  TempDir dir;
  TSettings s;
  s.colors.Memory_ref = 0x111111, s.colors.Endlines = 0x222222, s.Font_size = 12, s.Auto_mode = 1;
  s.Cursor_follow_view = 1, s.KeepUndoAfterSave = 1;
  // none.ini is never created, so the four file switches show their defaults: OpenFileOnStartup,
  // KeepUndoAfterSave and ShowCodeReferences on, ScanMode off.
  TProfileFile empty(dir.file("none.ini"));
  TPreferences p = preferencesShown(s, empty);
  // The colour array starts with Memory_ref and ends with Endlines, the same order the keys are
  // written in below.
  EXPECT_EQ(p.colors.front(), 0x111111u);
  EXPECT_EQ(p.colors.back(), 0x222222u);
  EXPECT_EQ(p.Font_size, 12);
  EXPECT_TRUE(p.OpenFileOnStartup && p.KeepUndoAfterSave && p.ShowCodeReferences && !p.ScanMode);
  EXPECT_TRUE(p.Auto_mode && p.Cursor_follow_view);

  TProfileFile file(dir.write("a.ini", "[General]\r\nOpenFileOnStartup=0\r\nKeepUndoAfterSave=0\r\n"
                                       "ShowCodeReferences=0\r\nScanMode=1\r\n"));
  p = preferencesShown(s, file);
  // KeepUndoAfterSave shows off here even though s holds 1, because these four switches follow the
  // file, not the holders.
  EXPECT_TRUE(!p.OpenFileOnStartup && !p.KeepUndoAfterSave && !p.ShowCodeReferences && p.ScanMode);
}

// Confirming writes every key in a fixed order and sets the holders; what the
// file is read back as at the next start is what the dialog held.
TEST(PreferencesTest, ConfirmingWritesEveryKeyAndRoundTrips) {
  TempDir dir;
  TProfileFile file(dir.file("RYX-DASM.INI"));
  TSettings s;
  TPreferences p = preferencesShown(s, file);
  for (size_t i = 0; i < kPrefColorCount; ++i) p.colors[i] = uint32_t(0x010203 * (i + 1));
  p.Min_string_length = 7, p.Font_size = 14, p.Dump_rows = 9;
  p.OpenFileOnStartup = false, p.KeepUndoAfterSave = false, p.ShowCodeReferences = false, p.ScanMode = true;
  p.Auto_mode = true, p.Start_tracer_at_TLS_callback = false, p.Show_EIP_on_load = false;
  p.Cursor_follow_view = true;
  storePreferences(p, s, file);
  // The expected order is the fourteen [Colors] keys, then the [General] numbers and switches,
  // then [FixedRegs] with Auto_mode alone.
  EXPECT_EQ(TempDir::read(file.path()),
            "[Colors]\r\nMemory_ref=66051\r\nCall_ref=132102\r\nJump_ref=198153\r\nImport_ref=264204\r\n"
            "Text_ref=330255\r\nBackground=396306\r\nText=462357\r\nCursor=528408\r\nCursor_hint=594459\r\n"
            "Hilight=660510\r\nUser1=726561\r\nPRefT_ref=792612\r\nPRef_ref=858663\r\nEndlines=924714\r\n"
            "[General]\r\nMin_string_length=7\r\nFont_size=14\r\nDump_rows=9\r\nOpenFileOnStartup=0\r\n"
            "KeepUndoAfterSave=0\r\nShowCodeReferences=0\r\nScanMode=1\r\n"
            "Start_tracer_at_TLS_callback=0\r\nShow_EIP_on_load=0\r\nCursor_follow_view=1\r\n"
            "[FixedRegs]\r\nAuto_mode=1\r\n");
  EXPECT_EQ(s.Font_size, 14u);
  EXPECT_EQ(s.colors.Hilight, 0x010203u * 10);
  // User2 is not among the colours offered, so storePreferences leaves its default as it was.
  EXPECT_EQ(s.colors.User2, TColors().User2);  // not offered, not touched
  EXPECT_EQ(s.KeepUndoAfterSave, 0u);
  EXPECT_EQ(s.Auto_mode, 1u);
  EXPECT_EQ(s.Cursor_follow_view, 1u);

  // A fresh TSettings makes sure every value checked below comes from the file, not from s.
  TSettings reread;
  loadSettings(file, reread);
  EXPECT_EQ(preferencesShown(reread, file).colors, p.colors);
  const TPreferences back = preferencesShown(reread, file);
  EXPECT_EQ(back.Min_string_length, 7);
  EXPECT_EQ(back.Dump_rows, 9);
  EXPECT_FALSE(back.OpenFileOnStartup || back.KeepUndoAfterSave || back.ShowCodeReferences);
  EXPECT_TRUE(back.ScanMode && back.Auto_mode && back.Cursor_follow_view);
  EXPECT_FALSE(back.Start_tracer_at_TLS_callback || back.Show_EIP_on_load);
}

}  // namespace
}  // namespace ryx

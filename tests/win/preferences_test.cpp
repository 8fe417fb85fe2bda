// The preferences dialog over a running program: every control round-trips
// its setting through the settings file, the colour swatches and the custom
// colours, the refused numbers, the font rebuilt at once, and the file
// context-menu entry written to the registry; the about box's link.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "core/document/command_ids.h"
#include "core/settings/preferences.h"
#include "core/shell/shell_verb.h"
#include "names_dialog_driver.h"
#include "win/prefs/about_dialog.h"
#include "win/prefs/win_registry.h"
#include "win/ui/text_convert.h"

namespace ryx::test {
namespace {

// The caption every DialogDriver here waits for: a handler runs only when a window with exactly
// this title opens, so each test's lambdas are bound to the preferences dialog and nothing else.
const std::wstring kPrefCaption = L"首选项...";

// Starts the harness with no file loaded; each test gets its own TempDir, so the settings file
// begins empty.
struct Program {
  Program() : h(dir) { h.start(); }
  void Preferences() {
    SendMessageW(h.frame(), WM_COMMAND, CM_PREFERENCES, 0);
    h.pump();
  }
  // Reads the settings file anew through a fresh TProfileFile on each call, so it sees only what
  // was written to disk; -1 is returned for a missing key, and the tests use it to show that
  // nothing was stored.
  int32_t Key(const char* section, const char* key) const {
    return TProfileFile(h.iniPath()).getInt(section, key, -1);
  }
  TempDir dir;
  AppHarness h;
};

// Swatch ids run on from IDC_PREF_SWATCH0, so swatch i is IDC_PREF_SWATCH0 + i; MapWindowPoints
// treats the RECT as two POINTs to turn screen coordinates into dialog client ones, and the centre
// keeps the release well inside the swatch.
POINT SwatchCentre(HWND dialog, size_t i) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, int(IDC_PREF_SWATCH0 + i)), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Only the button-up goes to the dialog itself, not to a child control, so the dialog must work
// out from the point which swatch or link was hit.
void ReleaseAt(HWND window, POINT p) { SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }

struct ControlCase {
  const char* what;
  int id;
  const wchar_t* typed;  // null: a check box, clicked once
  const char* section;
  const char* key;
  int32_t written;
  // Compared with the live settings after OK; rows that leave this null are checked only in the
  // file.
  uint32_t TSettings::*holder;  // null when only the file keeps it
};

// Lets gtest name each parameter by its `what` text in test names and failure output.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.what; }

class PreferenceControls : public ::testing::TestWithParam<ControlCase> {};

// The harness starts with OpenFileOnStartup=0 and every other default, so
// one click turns each switch to the other state.
TEST_P(PreferenceControls, RoundTripTheirSetting) {
  const ControlCase& c = GetParam();
  Program p;
  {
    // Preferences() blocks in the dialog's modal loop while this handler fills in the control and
    // presses OK; the driver sits in its own scope so it is finished with before the second
    // opening.
    DialogDriver driver({{kPrefCaption, [&](HWND d) {
                            if (c.typed)
                              SetField(d, c.id, c.typed);
                            else
                              ClickButton(d, c.id);
                            ClickButton(d, IDOK);
                          }}});
    p.Preferences();
    ASSERT_TRUE(driver.finished());
  }
  // The file holds the number itself: a typed "7" is stored as 7, and a check box as 1 or 0.
  EXPECT_EQ(p.Key(c.section, c.key), c.written);
  if (c.holder) EXPECT_EQ(p.h.app().Settings().*c.holder, uint32_t(c.written));
  // A valid value must pass without any message box.
  EXPECT_TRUE(p.h.prompts.messages.empty());

  // Opened again, the control shows what was stored.
  std::wstring shown;
  // Read for every row, but compared only for check boxes; typed rows compare the field text.
  UINT checked = 0;
  DialogDriver again({{kPrefCaption, [&](HWND d) {
                         shown = FieldText(d, c.id);
                         checked = IsDlgButtonChecked(d, c.id);
                         ClickButton(d, IDCANCEL);
                       }}});
  p.Preferences();
  ASSERT_TRUE(again.finished());
  // The field must show the text exactly as typed, with no reformatting between store and load.
  if (c.typed)
    EXPECT_EQ(shown, c.typed);
  else
    EXPECT_EQ(checked, c.written ? UINT(BST_CHECKED) : UINT(BST_UNCHECKED));
}

// Each check box's `written` is the opposite of its default: keep undo writes 0, so it starts on,
// while open on start-up writes 1, so it starts off.
INSTANTIATE_TEST_SUITE_P(Table, PreferenceControls, ::testing::Values(
    ControlCase{"string length", IDC_PREF_MINSTRING, L"7", "General", "Min_string_length", 7,
                &TSettings::Min_string_length},
    ControlCase{"font size", IDC_PREF_FONTSIZE, L"12", "General", "Font_size", 12, &TSettings::Font_size},
    ControlCase{"dump rows", IDC_PREF_DUMPROWS, L"30", "General", "Dump_rows", 30, &TSettings::Dump_rows},
    ControlCase{"open on start-up", IDC_PREF_OPENONSTART, nullptr, "General", "OpenFileOnStartup", 1, nullptr},
    ControlCase{"keep undo", IDC_PREF_KEEPUNDO, nullptr, "General", "KeepUndoAfterSave", 0,
                &TSettings::KeepUndoAfterSave},
    ControlCase{"code references", IDC_PREF_SHOWCODEREFS, nullptr, "General", "ShowCodeReferences", 0, nullptr},
    ControlCase{"scan mode", IDC_PREF_SCANMODE, nullptr, "General", "ScanMode", 1, nullptr},
    ControlCase{"automatic registers", IDC_PREF_AUTOMODE, nullptr, "FixedRegs", "Auto_mode", 1,
                &TSettings::Auto_mode},
    ControlCase{"trace from TLS", IDC_PREF_TLSSTART, nullptr, "General", "Start_tracer_at_TLS_callback", 0,
                &TSettings::Start_tracer_at_TLS_callback},
    ControlCase{"EIP on load", IDC_PREF_SHOWEIP, nullptr, "General", "Show_EIP_on_load", 0,
                &TSettings::Show_EIP_on_load},
    ControlCase{"cursor follows", IDC_PREF_CURSORFOLLOW, nullptr, "General", "Cursor_follow_view", 1,
                &TSettings::Cursor_follow_view}));

struct NumberCase {
  const char* what;
  int id;
  const wchar_t* typed;
  const char* refusal;  // null: accepted
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.what; }

class PreferenceNumbers : public ::testing::TestWithParam<NumberCase> {};

// A refused number keeps the dialog open with what was typed and stores nothing.
TEST_P(PreferenceNumbers, AreCheckedBeforeAnythingIsStored) {
  const NumberCase& c = GetParam();
  Program p;
  bool stillOpen = false;
  std::wstring kept;
  HWND dialog = nullptr;
  DialogDriver driver({{kPrefCaption, [&](HWND d) {
                          dialog = d;
                          SetField(d, c.id, c.typed);
                          ClickButton(d, IDOK);
                          // Sampled after OK has been handled: a refusal leaves the dialog visible
                          // behind the message box that the harness records.
                          stillOpen = IsWindow(d) && IsWindowVisible(d);
                          kept = FieldText(d, c.id);
                          // Cancel is needed only when OK was refused; an accepted OK has already
                          // closed the dialog.
                          if (stillOpen) ClickButton(d, IDCANCEL);
                        }}});
  p.Preferences();
  ASSERT_TRUE(driver.finished());
  if (!c.refusal) {
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(p.h.prompts.messages.empty());
    // Font_size is written even when another field was typed, so an accepted OK stores the whole
    // group of settings at once.
    EXPECT_NE(p.Key("General", "Font_size"), -1);
    return;
  }
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(kept, c.typed);
  ASSERT_EQ(p.h.prompts.messages.size(), 1u);
  EXPECT_EQ(p.h.prompts.messages[0].text, c.refusal);
  EXPECT_EQ(p.h.prompts.messages[0].caption, "无效的值");
  EXPECT_EQ(p.h.prompts.messages[0].icon, MsgIcon::Information);
  // The message belongs to the preferences dialog rather than the frame, so it stays modal over
  // the dialog.
  EXPECT_EQ(p.h.prompts.messages[0].owner, dialog);
  // Neither the General nor the Colors section gains a key, so the check runs before any setting
  // is written.
  EXPECT_EQ(p.Key("General", "Font_size"), -1);
  EXPECT_EQ(p.Key("Colors", "Text"), -1);
}

const char kLengthText[] = "将需要的最小的字符\n要注意到作为字符串大于1!";
const char kFontText[] = "该字体大小(高度) 必须是介于6 和18 像素!";
const char kRowsText[] = "转储窗口行的数量是3至30行!";

// Boundaries as tested: a length of 2 is accepted while 1, an empty field and letters get the same
// refusal; font 18 passes and 19 and 5 fail; rows 30 passes and 31 and 2 fail.
INSTANTIATE_TEST_SUITE_P(Table, PreferenceNumbers, ::testing::Values(
    NumberCase{"length 1", IDC_PREF_MINSTRING, L"1", kLengthText},
    NumberCase{"length empty", IDC_PREF_MINSTRING, L"", kLengthText},
    NumberCase{"length letters", IDC_PREF_MINSTRING, L"abc", kLengthText},
    NumberCase{"length 2", IDC_PREF_MINSTRING, L"2", nullptr},
    NumberCase{"font 18", IDC_PREF_FONTSIZE, L"18", nullptr},
    NumberCase{"font 19", IDC_PREF_FONTSIZE, L"19", kFontText},
    NumberCase{"font 5", IDC_PREF_FONTSIZE, L"5", kFontText},
    NumberCase{"rows 30", IDC_PREF_DUMPROWS, L"30", nullptr},
    NumberCase{"rows 31", IDC_PREF_DUMPROWS, L"31", kRowsText},
    NumberCase{"rows 2", IDC_PREF_DUMPROWS, L"2", kRowsText}));

TEST(Preferences, SwatchesChooseColoursThroughTheColourDialog) {
  Program p;
  const TSettings before = p.h.app().Settings();
  // One queued answer per swatch, used in order: swatch i gets 0x030201 * (i + 1), for example i =
  // 2 gives 0x090603, and each answer puts 0x123456 in custom slot 6.
  for (size_t i = 0; i < kPrefColorCount; ++i) {
    ColorDialogAnswer a;
    a.confirmed = true;
    a.color = uint32_t(0x030201 * (i + 1));
    a.customColors.assign(16, 0);
    a.customColors[6] = 0x123456;
    p.h.prompts.colorAnswers.push_back(a);
  }
  HWND dialog = nullptr;
  // 99 is a value the count cannot have yet, so a missed assignment cannot pass as zero.
  size_t afterBorder = 99;
  DialogDriver driver({{kPrefCaption, [&](HWND d) {
                          dialog = d;
                          // On the first swatch's border: no colour dialog.
                          RECT r{};
                          GetWindowRect(GetDlgItem(d, IDC_PREF_SWATCH0), &r);
                          MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
                          // Releases at the left and right edges of the first swatch; afterBorder
                          // must stay 0, so a point on the border does not count as inside the
                          // swatch.
                          ReleaseAt(d, POINT{r.left, (r.top + r.bottom) / 2});
                          ReleaseAt(d, POINT{r.right, (r.top + r.bottom) / 2});
                          afterBorder = p.h.prompts.colorDialogs.size();
                          // Each centre opens one colour dialog, consuming the queued answers in
                          // swatch order.
                          for (size_t i = 0; i < kPrefColorCount; ++i) ReleaseAt(d, SwatchCentre(d, i));
                          ClickButton(d, IDOK);
                        }}});
  p.Preferences();
  ASSERT_TRUE(driver.finished());
  EXPECT_EQ(afterBorder, 0u);
  const auto& requests = p.h.prompts.colorDialogs;
  ASSERT_EQ(requests.size(), kPrefColorCount);
  const auto initial = initialCustomColors();
  // The first request starts from the program's initial custom colours; the next one already
  // carries the slot that the first answer changed.
  EXPECT_EQ(requests[0].customColors, std::vector<uint32_t>(initial.begin(), initial.end()));
  EXPECT_EQ(requests[1].customColors[6], 0x123456u);  // kept from the previous choice
  for (size_t i = 0; i < kPrefColorCount; ++i) {
    EXPECT_EQ(requests[i].owner, dialog);
    // Each request opens on the colour the swatch had before, not on the answer given for an
    // earlier swatch.
    EXPECT_EQ(requests[i].color, before.colors.*kPrefColors[i].holder) << kPrefColors[i].key;
    EXPECT_EQ(p.Key("Colors", kPrefColors[i].key), int32_t(0x030201 * (i + 1))) << kPrefColors[i].key;
    EXPECT_EQ(p.h.app().Settings().colors.*kPrefColors[i].holder, 0x030201u * (i + 1));
  }
  // The User2 key is not written under Colors.
  EXPECT_EQ(p.Key("Colors", "User2"), -1);

  // The custom colours outlive the dialog.
  DialogDriver again({{kPrefCaption, [&](HWND d) {
                         ReleaseAt(d, SwatchCentre(d, 3));
                         ClickButton(d, IDCANCEL);
                       }}});
  p.Preferences();
  ASSERT_TRUE(again.finished());
  ASSERT_EQ(requests.size(), kPrefColorCount + 1);
  EXPECT_EQ(requests.back().customColors[6], 0x123456u);
}

TEST(Preferences, CancelAfterChoosingChangesNothing) {
  Program p;
  const uint32_t background = p.h.app().Settings().colors.Background;
  ColorDialogAnswer a;
  a.confirmed = true;
  a.color = 0x010101;
  p.h.prompts.colorAnswers.push_back(a);
  DialogDriver driver({{kPrefCaption, [&](HWND d) {
                          ReleaseAt(d, SwatchCentre(d, 5));
                          SetField(d, IDC_PREF_FONTSIZE, L"12");
                          ClickButton(d, IDCANCEL);
                        }}});
  p.Preferences();
  ASSERT_TRUE(driver.finished());
  // The colour dialog did open once, but Cancel throws away both the chosen colour and the typed
  // size.
  EXPECT_EQ(p.h.prompts.colorDialogs.size(), 1u);
  EXPECT_EQ(p.h.app().Settings().colors.Background, background);
  // 15 is the size the harness starts with; the 12 typed before Cancel is not applied.
  EXPECT_EQ(p.h.app().Settings().Font_size, 15u);
  EXPECT_EQ(p.Key("Colors", "Background"), -1);
}

// A new size rebuilds the listing font at once with the rows recomputed; the
// same size keeps the font.
TEST(Preferences, FontSizeRebuildsTheListingFont) {
  Program p;
  win::TDWin& doc = p.h.doc();
  // The handle is kept so the test can tell whether the font was rebuilt or left alone.
  HFONT fixedsys = doc.Listing().Font();
  DialogDriver same({{kPrefCaption, [&](HWND d) { ClickButton(d, IDOK); }}});
  p.Preferences();
  ASSERT_TRUE(same.finished());
  EXPECT_EQ(doc.Listing().Font(), fixedsys);

  DialogDriver smaller({{kPrefCaption, [&](HWND d) {
                           SetField(d, IDC_PREF_FONTSIZE, L"14");
                           ClickButton(d, IDOK);
                         }}});
  p.Preferences();
  ASSERT_TRUE(smaller.finished());
  ASSERT_NE(doc.Listing().Font(), fixedsys);
  LOGFONTW font{};
  GetObjectW(doc.Listing().Font(), sizeof font, &font);
  EXPECT_EQ(std::wstring(font.lfFaceName), L"宋体");
  EXPECT_EQ(font.lfHeight, 14);
  // One slot more than the whole lines, to hold the partly visible row at the bottom.
  EXPECT_EQ(doc.Listing().Screen().LineSlots, doc.Listing().WholeLines() + 1);
}

// The entry for every file type, read back from the registry: the program's
// path in quotes, also with blanks in it.
std::wstring ShellVerbCommand() {
  wchar_t value[1024] = L"";
  // RegGetValueW takes the buffer size in bytes, not characters.
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CLASSES_ROOT, win::Wide(kShellVerbKey).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS)
    return L"(none)";
  return value;
}

// The result is ignored, so the call also works when the key is not there.
void RemoveShellVerb() { RegDeleteTreeW(HKEY_CLASSES_ROOT, L"*\\shell\\Disassemble with RYX"); }

TEST(Preferences, AddsTheFileContextMenuEntry) {
  RemoveShellVerb();
  Program p;
  // Answers are used in order: the first click's question gets No, the second gets Yes.
  p.h.prompts.answers = {MsgAnswer::No, MsgAnswer::Yes};
  DialogDriver driver({{kPrefCaption, [&](HWND d) {
                          ClickButton(d, IDC_PREF_ADDSHELLVERB);  // No: nothing written
                          EXPECT_EQ(ShellVerbCommand(), L"(none)");
                          ClickButton(d, IDC_PREF_ADDSHELLVERB);
                          ClickButton(d, IDCANCEL);
                        }}});
  p.Preferences();
  ASSERT_TRUE(driver.finished());
  ASSERT_EQ(p.h.prompts.messages.size(), 2u);
  EXPECT_EQ(p.h.prompts.messages[0].caption, "增加捷径至全部文件类别(*.*)");
  EXPECT_EQ(p.h.prompts.messages[0].buttons, MsgButtons::YesNo);
  // The question quotes the key path, including its command subkey.
  EXPECT_NE(p.h.prompts.messages[0].text.find("\t*\\shell\\Disassemble with RYX\\command\n"), std::string::npos);
  // The stored command is the program's path in quotes followed by a quoted "%1".
  EXPECT_EQ(ShellVerbCommand(), L"\"" + win::Wide(win::ProgramPath()) + L"\" \"%1\"");

  win::TWinRegistry registry;
  // No value in the result goes with a successful write; the path with blanks must be quoted
  // whole.
  EXPECT_FALSE(registerShellVerb(registry, "C:\\Program Files\\RYX Dasm\\ryxdasm.exe").has_value());
  EXPECT_EQ(ShellVerbCommand(), L"\"C:\\Program Files\\RYX Dasm\\ryxdasm.exe\" \"%1\"");
  // Deleted again so the registry is left as the test found it.
  RemoveShellVerb();
}

// The link and the picture open the web address; elsewhere a click does nothing.
TEST(AboutBox, LinkAndPictureOpenTheWebAddress) {
  Program p;
  std::vector<std::string> opened;
  bool linkHidden = false, hovered = false, left = true;
  size_t afterElsewhere = 99;
  // The opener callback records each address instead of opening it, so the test can count the
  // clicks.
  win::TAboutDlg about(p.h.doc().GetHandle(), [&](const std::string& url) { opened.push_back(url); });
  DialogDriver driver({{L"关于 RYX-Dasm...", [&](HWND d) {
                          // The link control is hidden, yet hovering and clicking its rectangle
                          // still work, so the dialog hit-tests that rectangle itself.
                          linkHidden = !IsWindowVisible(GetDlgItem(d, IDC_ABOUT_LINK));
                          RECT link{}, picture{};
                          GetWindowRect(GetDlgItem(d, IDC_ABOUT_LINK), &link);
                          MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&link), 2);
                          GetWindowRect(GetDlgItem(d, IDC_ABOUT_PICTURE), &picture);
                          MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&picture), 2);
                          const POINT onLink{link.left + 2, (link.top + link.bottom) / 2};
                          SendMessageW(d, WM_MOUSEMOVE, 0, MAKELPARAM(onLink.x, onLink.y));
                          hovered = about.LinkHovered();
                          // Moving to a point away from the link must clear the hover state.
                          SendMessageW(d, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
                          left = about.LinkHovered();
                          ReleaseAt(d, POINT{1, 1});
                          // A release away from the link and the picture opens nothing.
                          afterElsewhere = opened.size();
                          ReleaseAt(d, onLink);
                          ReleaseAt(d, POINT{(picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2});
                          ClickButton(d, IDOK);
                        }}});
  EXPECT_EQ(about.Execute(), IDOK);
  ASSERT_TRUE(driver.finished());
  EXPECT_TRUE(linkHidden);
  EXPECT_TRUE(hovered);
  EXPECT_FALSE(left);
  EXPECT_EQ(afterElsewhere, 0u);
  // The link and the picture each open the same address once, giving two entries.
  EXPECT_EQ(opened, (std::vector<std::string>{win::kWebAddress, win::kWebAddress}));
}

}  // namespace
}  // namespace ryx::test

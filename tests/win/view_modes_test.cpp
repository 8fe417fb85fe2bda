/*
 * Checks the display modes set from the View menu and the toolbar: 16-bit, 32-bit, hex, raw or
 * virtual offsets, automatic strings and relocation marks. Helpers read check and grey states from
 * the frame's menu bar and read the settings file's text from disk. Each mode change is checked
 * against the view state, menu checks, button states, the value field and the vertical scroll bar,
 * so that all of them stay in step. A loaded kernel32.dll gives an image with addresses. A raw
 * file shows which commands need one and are greyed without it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/document/command_ids.h"
#include "core/settings/settings.h"
#include "listing_helpers.h"
#include "win/shell/globals.h"

namespace ryx::test {
namespace {

using win::TButtonState;

// With MF_BYCOMMAND the lookup searches submenus too, so any command on the bar is found.
bool Checked(AppHarness& h, UINT command) {
  return GetMenuState(GetMenu(h.frame()), command, MF_BYCOMMAND) & MF_CHECKED;
}
// The View menu is the top-level popup holding CM_HEXMODE; GetMenuState returns -1 where the item
// is absent, and nullptr means no popup has it.
HMENU ViewMenu(AppHarness& h) {
  HMENU bar = GetMenu(h.frame());
  for (int i = 0; i < GetMenuItemCount(bar); ++i)
    if (GetMenuState(GetSubMenu(bar, i), CM_HEXMODE, MF_BYCOMMAND) != UINT(-1)) return GetSubMenu(bar, i);
  return nullptr;
}
// Position 0 of the View menu is a popup, read here by its check mark.
bool AssemblerPopupChecked(AppHarness& h) { return GetMenuState(ViewMenu(h), 0, MF_BYPOSITION) & MF_CHECKED; }
// WM_INITMENUPOPUP is sent first, so the grey state is the one the frame sets when the menu opens.
bool Greyed(AppHarness& h, UINT command) {
  HMENU view = ViewMenu(h);
  SendMessageW(h.frame(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view), 1);
  return GetMenuState(view, command, MF_BYCOMMAND) & MF_GRAYED;
}
// Reads the whole settings file as it is on disk, so a test can see what was written at once.
std::string IniText(const AppHarness& h) {
  std::ifstream in(h.iniPath());
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ViewModes, MenuTextsOfTheViewMenu) {
  TempDir dir;
  AppHarness h(dir);
  h.start();
  struct Case { UINT command; const wchar_t* text; };
  const Case cases[] = {{CM_MODE32, L"32 位"}, {CM_MODE16, L"16 位"}, {CM_HEXMODE, L"16 进制模式"},
                        {CM_RAWOFFSETS, L"显示实际偏移"}, {CM_VIRTUALOFFSETS, L"显示虚拟偏移"},
                        {CM_AUTOSTRINGS, L"自动搜索字符串"}, {CM_RELOCMARKS, L"刷新定位标记"}};
  for (const Case& c : cases) {
    wchar_t text[64] = L"";
    GetMenuStringW(GetMenu(h.frame()), c.command, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), c.text) << c.command;
  }
}

// Clicks and Tab walk through the modes; Tab switches between hex and the current bit mode, and
// clicking Hex while in hex changes nothing.
TEST(ViewModes, CodeAndHexButtonsSwitchTheViewMenuAndScrollBar) {
  LoadedDll dll("kernel32.dll");
  AppHarness& h = dll.h;
  win::TDWin& doc = h.doc();
  win::TDApp& app = h.app();
  const uint32_t top = doc.View().TopOffset;
  // The visible line count used in the expected hex scroll range.
  const int lines = doc.Listing().ClientHeight() / doc.Listing().LineHeight();

  struct Step { const char* name; win::TButtonGadget* button; WPARAM key; uint32_t hex, bits; bool valueShown; };
  const Step steps[] = {
      {"16-bit", app.Mode16Button, 0, 0, 16, false},
      {"hex", app.HexButton, 0, 1, 16, true},
      {"back to 16-bit with Tab", nullptr, VK_TAB, 0, 16, false},
      {"32-bit", app.Mode32Button, 0, 0, 32, false},
      {"hex with Tab", nullptr, VK_TAB, 1, 32, true},
      {"hex again changes nothing", app.HexButton, 0, 1, 32, true},
      {"back to 32-bit with Tab", nullptr, VK_TAB, 0, 32, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.button) Click(h, s.button);
    if (s.key) Key(h, s.key);
    EXPECT_EQ(doc.View().HexMode, s.hex);
    EXPECT_EQ(doc.View().Bits, s.bits);
    // A mode change never moves TopOffset.
    EXPECT_EQ(doc.View().TopOffset, top);  // every mode shows the same place
    EXPECT_EQ(Checked(h, CM_HEXMODE), s.hex == 1);
    EXPECT_EQ(Checked(h, CM_MODE32), !s.hex && s.bits == 32);
    EXPECT_EQ(Checked(h, CM_MODE16), !s.hex && s.bits == 16);
    EXPECT_EQ(AssemblerPopupChecked(h), !s.hex);
    win::TButtonGadget* down = s.hex ? app.HexButton : s.bits == 32 ? app.Mode32Button : app.Mode16Button;
    for (win::TButtonGadget* b : {app.Mode16Button, app.Mode32Button, app.HexButton})
      EXPECT_EQ(b->GetButtonState(), b == down ? TButtonState::Down : TButtonState::Up);
    EXPECT_EQ(h.app().ValueGadgetShown(), s.valueShown);
    // Hex scrolls by 16-byte rows: FileSize 0x1000 gives 256 + 2 - lines. Code mode scrolls by
    // bytes up to FileSize - 1.
    EXPECT_EQ(ScrollMax(h), s.hex ? int(doc.View().FileSize >> 4) + 2 - lines : int(doc.View().FileSize) - 1);
    EXPECT_EQ(GetScrollPos(doc.GetHandle(), SB_VERT), int(s.hex ? top >> 4 : top));
  }
}

// The DLL's image enables virtual offsets and relocation marks. Raw offsets start the second
// painted row with a space; virtual offsets start it with a colon.
TEST(ViewModes, AddressKindStringsAndRelocationMarks) {
  LoadedDll dll("kernel32.dll");
  AppHarness& h = dll.h;
  win::TDWin& doc = h.doc();
  win::TDApp& app = h.app();
  EXPECT_FALSE(Greyed(h, CM_VIRTUALOFFSETS));
  EXPECT_FALSE(Greyed(h, CM_RELOCMARKS));

  Click(h, app.RawOffsetsButton);
  EXPECT_EQ(doc.View().VirtualOffsets, 0u);
  EXPECT_TRUE(Checked(h, CM_RAWOFFSETS));
  EXPECT_FALSE(Checked(h, CM_VIRTUALOFFSETS));
  EXPECT_EQ(PaintedRows(h)[1][0], ' ');
  Click(h, app.VirtualOffsetsButton);
  EXPECT_EQ(doc.View().VirtualOffsets, 1u);
  EXPECT_TRUE(Checked(h, CM_VIRTUALOFFSETS));
  EXPECT_EQ(app.RawOffsetsButton->GetButtonState(), TButtonState::Up);
  EXPECT_EQ(PaintedRows(h)[1][0], ':');

  // Two passes turn each toggle on, then off. Relocation marks reach the settings file at once;
  // automatic strings are never written there.
  for (uint32_t on : {1u, 0u}) {
    Click(h, app.AutoStringsButton);
    EXPECT_EQ(doc.View().AutoStrings, on);
    EXPECT_EQ(Checked(h, CM_AUTOSTRINGS), on == 1);
    EXPECT_EQ(app.AutoStringsButton->GetButtonState(), on ? TButtonState::Down : TButtonState::Up);
    // Relocation marks are written to the settings file at once.
    Click(h, app.RelocMarksButton);
    EXPECT_EQ(h.app().Settings().MarkBasedRelocations, on);
    EXPECT_EQ(Checked(h, CM_RELOCMARKS), on == 1);
    EXPECT_EQ(app.RelocMarksButton->GetButtonState(), on ? TButtonState::Down : TButtonState::Up);
    EXPECT_NE(IniText(h).find(on ? "MarkBasedRelocations=1" : "MarkBasedRelocations=0"), std::string::npos);
  }
  // Automatic strings are not a setting.
  EXPECT_EQ(IniText(h).find("AutoStrings"), std::string::npos);
}

// A file of 256 NOP bytes has no image, so virtual offsets and relocation marks are greyed and raw
// offsets stay on.
TEST(ViewModes, MemoryAddressesAndRelocationMarksNeedTheirImage) {
  TempDir dir;
  const std::string file = dir.write("raw.bin", std::vector<uint8_t>(0x100, 0x90));
  AppHarness h(dir);
  h.start(file);
  win::TDWin& doc = h.doc();
  EXPECT_TRUE(Greyed(h, CM_VIRTUALOFFSETS));
  EXPECT_TRUE(Greyed(h, CM_RELOCMARKS));
  EXPECT_FALSE(Greyed(h, CM_RAWOFFSETS));
  // Sent anyway (the button is always there), it does nothing.
  Click(h, h.app().VirtualOffsetsButton);
  EXPECT_EQ(doc.View().VirtualOffsets, 0u);
  EXPECT_EQ(h.app().RawOffsetsButton->GetButtonState(), TButtonState::Down);
  EXPECT_EQ(h.app().VirtualOffsetsButton->GetButtonState(), TButtonState::Up);
  EXPECT_TRUE(Checked(h, CM_RAWOFFSETS));
}

}  // namespace
}  // namespace ryx::test

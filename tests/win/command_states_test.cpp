// The control bar's buttons, the menu bar's own commands and the keys obey
// the same enablers as the menus: a greyed command looks greyed and does
// nothing, however it is sent.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/document/command_ids.h"
#include "listing_helpers.h"

namespace ryx::test {
namespace {

bool BarItemGreyed(AppHarness& h, UINT command) {
  return GetMenuState(GetMenu(h.frame()), command, MF_BYCOMMAND) & MF_GRAYED;
}

bool Exists(const std::string& path) { return bool(std::ifstream(path)); }

TEST(CommandStates, ButtonsAndTheMenuBarFollowTheLoadedFile) {
  TempDir dir;
  const std::string file = dir.write("notepad.exe", wineDll("notepad.exe"));
  AppHarness h(dir);
  h.start();
  win::TDApp& a = h.app();
  const struct {
    win::TButtonGadget* button;
    bool withoutFile;
  } buttons[] = {{a.SaveButton, false},         {a.RelocMarksButton, false}, {a.VirtualOffsetsButton, false},
                 {a.ButtonFor(CM_GOTOEP), false}, {a.ButtonFor(CM_OPEN), true}, {a.Mode16Button, true},
                 {a.HexButton, true},            {a.RawOffsetsButton, true},  {a.AutoStringsButton, true}};
  for (const auto& b : buttons) {
    ASSERT_NE(b.button, nullptr);
    EXPECT_EQ(b.button->IsEnabled(), b.withoutFile) << b.button->GetId();
  }
  EXPECT_TRUE(BarItemGreyed(h, CM_GOTO));
  EXPECT_TRUE(BarItemGreyed(h, CM_SEARCH));
  // Ctrl+G and Ctrl+F are the same commands.
  PostMessageW(h.doc().GetHandle(), WM_KEYDOWN, VK_CONTROL, 0);
  Key(h, 'G');
  Key(h, 'F');
  EXPECT_EQ(h.doc().GotoDialog(), nullptr);
  EXPECT_EQ(h.doc().SearchDialog(), nullptr);

  h.doc().SetFileName(file.c_str());
  ASSERT_EQ(h.doc().LoadFile(1), 0u);
  h.pump();
  EXPECT_FALSE(BarItemGreyed(h, CM_GOTO));
  EXPECT_FALSE(BarItemGreyed(h, CM_SEARCH));
  EXPECT_TRUE(a.ButtonFor(CM_GOTOEP)->IsEnabled());
  EXPECT_TRUE(a.VirtualOffsetsButton->IsEnabled());
  EXPECT_EQ(a.RelocMarksButton->IsEnabled(), h.doc().Document().relocationMarks() != nullptr);
  EXPECT_FALSE(a.SaveButton->IsEnabled());
}

// Save with nothing changed would rewrite the file and replace its backup.
TEST(CommandStates, SaveIsGreyedAndInertUntilABytesChanges) {
  TempDir dir;
  const std::string file = dir.write("notepad.exe", wineDll("notepad.exe"));
  AppHarness h(dir);
  h.start(file, true);
  win::TButtonGadget* save = h.app().SaveButton;
  EXPECT_FALSE(save->IsEnabled());
  Click(h, save);
  SendMessageW(h.frame(), WM_COMMAND, CM_SAVE, 0);
  h.pump();
  EXPECT_FALSE(Exists(dir.file("notepad.bak"))) << "nothing was saved";
  EXPECT_TRUE(h.prompts.messages.empty());

  const uint8_t byte = 0xCC;
  ASSERT_TRUE(h.doc().Document().ChangeMemory(0x400, &byte, 1));
  h.pump();
  EXPECT_TRUE(save->IsEnabled());
  Click(h, save);
  EXPECT_TRUE(Exists(dir.file("notepad.bak")));
  EXPECT_FALSE(h.doc().Document().FileChanged);
  EXPECT_FALSE(save->IsEnabled()) << "greyed again once saved";
}

}  // namespace
}  // namespace ryx::test

// Undo and Redo on the menu bar and the three saves, driven through the
// window's commands.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app_harness.h"
#include "core/document/command_ids.h"

namespace ryx::test {
namespace {

// The top-level commands of the menu bar, in order (0 for popups).
std::vector<UINT> BarCommands(HWND frame) {
  HMENU bar = GetMenu(frame);
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    UINT id = GetMenuItemID(bar, i);
    // Items that open a popup report -1 and are left out.
    if (id != UINT(-1)) ids.push_back(id);
  }
  return ids;
}

// Reads the whole file as bytes. A file that does not exist gives an empty vector, which the
// refused enlarged save relies on.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Command(AppHarness& h, UINT id) {
  SendMessageW(h.frame(), WM_COMMAND, id, 0);
  h.pump();
}

struct EditedFile {
  // h(dir) needs dir to be declared before h, because members are built in declaration order. The
  // original bytes are written and loaded before any change is made.
  EditedFile() : h(dir) {
    original = wineDll("notepad.exe");
    path = dir.write("notepad.exe", original);
    h.start(path);
  }
  // Patches one byte through the document so that the history and FileChanged follow, then pumps
  // so the menu bar is rebuilt before it is checked.
  bool Change(uint32_t offset, uint8_t value) {
    bool ok = h.doc().Document().ChangeMemory(offset, &value, 1);
    h.pump();
    return ok;
  }
  TempDir dir;
  AppHarness h;
  std::vector<uint8_t> original;
  std::string path;
};

TEST(Editing, UndoAndRedoComeAndGoOnTheMenuBar) {
  EditedFile f;
  ASSERT_FALSE(f.original.empty());
  const std::vector<UINT> plain = BarCommands(f.h.frame());
  ASSERT_EQ(plain.back(), UINT(CM_ABOUT));
  // Builds the expected bar: plain with extra inserted just before its last item, CM_ABOUT.
  auto withBefore = [&](std::vector<UINT> extra) {
    std::vector<UINT> ids = plain;
    ids.insert(ids.end() - 1, extra.begin(), extra.end());
    return ids;
  };
  ASSERT_TRUE(f.Change(0x400, 0x41));
  EXPECT_EQ(BarCommands(f.h.frame()), withBefore({CM_UNDO}));
  wchar_t text[32] = L"";
  GetMenuStringW(GetMenu(f.h.frame()), CM_UNDO, text, 32, MF_BYCOMMAND);
  EXPECT_EQ(std::wstring(text), L"恢复");
  ASSERT_TRUE(f.Change(0x401, 0x42));
  // With two changes made, one undo leaves one change to undo and one to redo, so both items show.
  // The cursor moves to the undone byte, 0x401.
  Command(f.h, CM_UNDO);
  EXPECT_EQ(BarCommands(f.h.frame()), withBefore({CM_UNDO, CM_REDO}));
  EXPECT_EQ(f.h.doc().View().CursorOffset, 0x401u);
  // Undoing the first change returns to the loaded bytes, so FileChanged clears and only Redo
  // stays.
  Command(f.h, CM_UNDO);
  EXPECT_EQ(BarCommands(f.h.frame()), withBefore({CM_REDO}));
  EXPECT_FALSE(f.h.doc().Document().FileChanged);
  EXPECT_EQ(f.h.doc().View().CursorOffset, 0x400u);
  Command(f.h, CM_REDO);
  Command(f.h, CM_REDO);
  EXPECT_EQ(BarCommands(f.h.frame()), withBefore({CM_UNDO}));
  EXPECT_TRUE(f.h.doc().Document().FileChanged);
  // Loading a file again drops the history and both entries.
  f.h.doc().LoadFile(1);
  f.h.pump();
  EXPECT_EQ(BarCommands(f.h.frame()), plain);
}

TEST(Editing, SaveWritesTheFileAndKeepsTheOldOneAsBackup) {
  EditedFile f;
  ASSERT_TRUE(f.Change(0x400, 0xCC));
  // Byte 0x400 becomes 0xCC on disk, while notepad.bak keeps the bytes that were loaded.
  Command(f.h, CM_SAVE);
  EXPECT_TRUE(f.h.prompts.messages.empty());
  EXPECT_FALSE(f.h.doc().Document().FileChanged);
  std::vector<uint8_t> saved = ReadFile(f.path);
  ASSERT_EQ(saved.size(), f.original.size());
  EXPECT_EQ(saved[0x400], 0xCC);
  EXPECT_EQ(ReadFile(f.dir.file("notepad.bak")), f.original);
  // Undo still works after the save, and marks the file changed again.
  Command(f.h, CM_UNDO);
  EXPECT_TRUE(f.h.doc().Document().FileChanged);
}

TEST(Editing, SaveAsWritesTheNewNameAndShowsItInTheTitle) {
  EditedFile f;
  ASSERT_TRUE(f.Change(0x400, 0xCC));
  // The harness answers the file dialog with accepted and copy.exe, and records the dialog it was
  // asked for.
  f.h.prompts.fileAnswer = {true, f.dir.file("copy.exe")};
  Command(f.h, CM_SAVEAS);
  ASSERT_EQ(f.h.prompts.fileDialogs.size(), 1u);
  EXPECT_EQ(f.h.prompts.fileDialogs[0].title, "文件另存为...");
  EXPECT_TRUE(f.h.prompts.fileDialogs[0].save);
  EXPECT_EQ(ReadFile(f.dir.file("copy.exe"))[0x400], 0xCC);
  EXPECT_EQ(ReadFile(f.path), f.original);
  EXPECT_NE(f.h.title().find(L"copy.exe"), std::wstring::npos);
}

TEST(Editing, TheCloseQuestionsYesSaves) {
  EditedFile f;
  ASSERT_TRUE(f.Change(0x400, 0xCC));
  // The close question is answered Yes, so CanClose saves before it returns true.
  f.h.prompts.answers = {MsgAnswer::Yes};
  EXPECT_TRUE(f.h.doc().CanClose());
  EXPECT_EQ(ReadFile(f.path)[0x400], 0xCC);
  EXPECT_FALSE(f.h.doc().Document().FileChanged);
}

TEST(Editing, EnlargedSaveLoadsTheNewFileKeepingTheNames) {
  EditedFile f;
  const uint32_t address = f.h.doc().Document().image().entryAddress;
  // A name on the entry address must survive the reload of the enlarged file.
  f.h.doc().Document().names().add(address, "my_start", TCommentContainer::kReplace);
  f.h.prompts.fileAnswer = {true, f.dir.file("big.exe")};
  Command(f.h, CM_SAVEENLARGED);
  EXPECT_TRUE(f.h.prompts.messages.empty());
  EXPECT_EQ(f.h.prompts.fileDialogs.at(0).title, "另存为扩展文件...");
  EXPECT_EQ(std::string(f.h.doc().FileName()), f.dir.file("big.exe"));
  EXPECT_EQ(f.h.doc().Document().names().textOf(address).value_or(""), "my_start");
  EXPECT_NE(f.h.title().find(L"big.exe"), std::wstring::npos);
}

TEST(Editing, EnlargedSaveOfAPlainFileIsRefused) {
  TempDir dir;
  std::string plain = dir.write("plain.bin", std::vector<uint8_t>(100, 0x90));
  AppHarness h(dir);
  h.start(plain);
  h.prompts.fileAnswer = {true, dir.file("big.bin")};
  Command(h, CM_SAVEENLARGED);
  ASSERT_EQ(h.prompts.messages.size(), 1u);
  EXPECT_EQ(h.prompts.messages[0].text, "这仅适用于 PE 文件!");
  EXPECT_EQ(h.prompts.messages[0].icon, MsgIcon::Information);
  // big.bin was never written, so ReadFile gives an empty vector.
  EXPECT_TRUE(ReadFile(dir.file("big.bin")).empty());
}

}  // namespace
}  // namespace ryx::test

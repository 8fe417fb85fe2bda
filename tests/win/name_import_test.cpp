// The file menu's map-file and def-file imports in the window: their menu
// entries and hints, the file dialog, the worker's status texts and the
// replace dialog that answers its name conflicts, its refusals as boxes, and
// the worker stopped when the document unloads.
#include <gtest/gtest.h>

#include "core/document/command_ids.h"
#include "core/image/exports.h"
#include "names_fixture.h"

namespace ryx::test {
namespace {

struct ImportingDll : NamedDll {
  void Import(UINT command, const std::string& path) {
    h.prompts.fileAnswer = FileDialogAnswer{true, path};
    SendMessageW(h.frame(), WM_COMMAND, command, 0);
    Finish();
  }
  // Pumps until both imports have ended; false on a time-out.
  bool Finish() {
    const DWORD limit = GetTickCount() + 60000;
    TDocument& d = doc().Document();
    while ((d.nameImportRunning(TNameFileKind::Map) || d.nameImportRunning(TNameFileKind::Def)) &&
           GetTickCount() < limit) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT | QS_SENDMESSAGE);
      pump();
    }
    pump();
    return !d.nameImportRunning(TNameFileKind::Map) && !d.nameImportRunning(TNameFileKind::Def);
  }
  std::string Status() { return h.app().StatusBar->GetStatusText(); }
  uint32_t SectionAddress(uint32_t index, uint32_t offset) {
    const TImageInfo& image = doc().Document().image();
    return image.imageBase + image.sections[index].virtualAddress + offset;
  }
};

std::wstring MenuText(HWND frame, UINT id) {
  wchar_t text[128] = L"";
  GetMenuStringW(GetMenu(frame), id, text, 128, MF_BYCOMMAND);
  return text;
}

std::wstring Hint(UINT id) {
  wchar_t text[128] = L"";
  LoadStringW(GetModuleHandleW(nullptr), id, text, 128);
  return text;
}

TEST(NameImport, MenuEntriesAndHints) {
  ImportingDll dll;
  EXPECT_EQ(MenuText(dll.h.frame(), CM_LOADMAP), win::Wide("加载map文件"));
  EXPECT_EQ(MenuText(dll.h.frame(), CM_LOADDEF), win::Wide("加载Def 文件"));
  EXPECT_EQ(Hint(CM_LOADMAP), win::Wide("从映射文件中加载符号"));
  EXPECT_EQ(Hint(CM_LOADDEF), win::Wide("DEF文件中加载符号"));
  EXPECT_EQ(MenuText(dll.h.frame(), CM_PREFERENCES), win::Wide("首选项"));
  EXPECT_EQ(Hint(CM_PREFERENCES), win::Wide("设置RYX首选项"));
}

// A conflict with a name already there reaches the replace dialog; the
// edited name wins, the others are stored, and the status counts every line.
TEST(NameImport, MapFileNamesThroughTheReplaceDialog) {
  ImportingDll dll;
  const uint32_t first = dll.SectionAddress(0, 0x10), second = dll.SectionAddress(0, 0x20);
  dll.doc().Document().names().add(first, "old", 0);
  const std::string text =
      " Timestamp is 5f000000\r\n\r\n"
      "  Address         Publics by Value              Rva+Base     Lib:Object\r\n\r\n"
      " 0001:00000010       _first\r\n"
      " 0001:00000020  Idle  _second\r\n"
      " 0009:00000030       _nosection\r\n";
  const std::string map = dll.dir.write("kernel32.map", std::vector<uint8_t>(text.begin(), text.end()));
  std::wstring oldName, newName;
  DialogDriver driver({{kReplaceCaption, [&](HWND d) {
                          oldName = FieldText(d, IDC_REPLACE_OLDNAME);
                          newName = FieldText(d, IDC_REPLACE_NEWNAME);
                          SetField(d, IDC_REPLACE_NEWNAME, L"_edited");
                          ClickButton(d, IDC_REPLACE_REPLACE);
                        }}});
  dll.Import(CM_LOADMAP, map);
  EXPECT_TRUE(driver.finished());
  ASSERT_EQ(dll.h.prompts.fileDialogs.size(), 1u);
  const FileDialogRequest& request = dll.h.prompts.fileDialogs[0];
  EXPECT_EQ(request.title, "载入地图文件...");
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].pattern, "*.map");
  EXPECT_EQ(request.owner, dll.doc().GetHandle());
  EXPECT_EQ(oldName, L"old");
  EXPECT_EQ(newName, L"_first");
  EXPECT_EQ(dll.name(first), std::optional<std::wstring>(L"_edited"));
  EXPECT_EQ(dll.name(second), std::optional<std::wstring>(L"_second"));
  EXPECT_EQ(dll.Status(), "3符号被载入!");
  EXPECT_TRUE(dll.h.prompts.messages.empty());
  EXPECT_FALSE(dll.doc().Document().ProjectChanged);
}

TEST(NameImport, DefFileNamesExportsByOrdinal) {
  ImportingDll dll;
  std::vector<TExportOrdinal> ordinals;
  ASSERT_EQ(exportedOrdinals(dll.doc().Document().image(), dll.doc().Document().fileBytes(), ordinals), TExportTables::Read);
  ASSERT_FALSE(ordinals.empty());
  const TExportOrdinal exported = ordinals.front();
  const std::string text = "LIBRARY kernel32\r\nEXPORTS\r\n    Renamed @" + std::to_string(exported.first) + "\r\n";
  const std::string def = dll.dir.write("kernel32.def", std::vector<uint8_t>(text.begin(), text.end()));
  dll.Import(CM_LOADDEF, def);
  ASSERT_EQ(dll.h.prompts.fileDialogs.size(), 1u);
  EXPECT_EQ(dll.h.prompts.fileDialogs[0].title, "载入def 文件...");
  EXPECT_EQ(dll.h.prompts.fileDialogs[0].filters[0].pattern, "*.def");
  const uint32_t address = dll.doc().Document().image().imageBase + exported.second;
  EXPECT_EQ(dll.name(address), std::optional<std::wstring>(L"Renamed"));
  EXPECT_EQ(dll.Status(), "1符号被载入!");
}

// Refusals of the worker are boxes of the prompt; nothing is named.
TEST(NameImport, RefusalsAreShown) {
  ImportingDll dll;
  const std::string text = " 0001:00000010       _first\r\n";
  const std::string map = dll.dir.write("plain.map", std::vector<uint8_t>(text.begin(), text.end()));
  dll.Import(CM_LOADMAP, map);
  ASSERT_EQ(dll.h.prompts.messages.size(), 1u);
  EXPECT_EQ(dll.h.prompts.messages[0].text, "Didn't 查找任何地址区段!");
  EXPECT_EQ(dll.h.prompts.messages[0].caption, "MapFileThread()");
  EXPECT_EQ(dll.doc().Document().names().count(), 0u);
}

// Loading another file stops a running import between two lines: the worker
// ends by itself, no box about a thread that does not answer.
TEST(NameImport, UnloadStopsTheWorker) {
  ImportingDll dll;
  std::string text = "  Address         Publics by Value\r\n\r\n";
  for (int i = 0; i < 200000; ++i) text += " 0001:" + std::to_string(10000000 + i) + "  _n" + std::to_string(i) + "\r\n";
  const std::string map = dll.dir.write("big.map", std::vector<uint8_t>(text.begin(), text.end()));
  dll.h.prompts.fileAnswer = FileDialogAnswer{true, map};
  SendMessageW(dll.h.frame(), WM_COMMAND, CM_LOADMAP, 0);
  ASSERT_TRUE(dll.doc().Document().nameImportRunning(TNameFileKind::Map));
  dll.doc().SetFileName(dll.file);
  EXPECT_EQ(dll.doc().LoadFile(0), 0u);
  EXPECT_FALSE(dll.doc().Document().nameImportRunning(TNameFileKind::Map));
  EXPECT_TRUE(dll.Finish());
  for (const RecordedMessage& m : dll.h.prompts.messages) EXPECT_EQ(m.text.find("线程"), std::string::npos) << m.text;
}

}  // namespace
}  // namespace ryx::test

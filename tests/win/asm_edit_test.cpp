// The edit-instruction dialog over a stand-in opcode.dll: what each answer of
// the library writes, the messages that keep the dialog open, the library
// taken from the given folder only, the 16-bit entry, undo, and the click
// on a mnemonic that opens it.
#include <gtest/gtest.h>

#include "core/document/command_ids.h"
#include "dump_fixture.h"
#include "names_dialog_driver.h"

namespace ryx::test {
namespace {

const wchar_t kCaption[] = L"编辑汇编指令...";

// Widens each char to one wchar_t, which keeps the path right only while it is ASCII.
std::wstring StubFolder() {
  const std::string narrow = RYX_STUB_OPCODE_DIR;
  return std::wstring(narrow.begin(), narrow.end());
}

// Copies count bytes from a file offset while the document's block is locked. The caller keeps
// offset plus count inside the file.
std::vector<uint8_t> BytesAt(win::TDWin& doc, uint32_t offset, uint32_t count) {
  TBlockLock lock(doc.Document().block());
  return std::vector<uint8_t>(lock.bytes() + offset, lock.bytes() + offset + count);
}

// Where SetAssemblerFolder points: the library folder, the harness's empty temporary directory, or
// "." with the current directory switched to the library folder.
enum class Folder { Stub, Empty, CurrentDirectory };

struct AsmCase {
  const char* what;
  const wchar_t* typed;
  uint32_t offset;
  Folder folder;
  uint32_t bits;
  bool memoryAddresses;
  const char* caption;  // the refusal's, "" when the code is written
  std::vector<uint8_t> after;  // the bytes from offset afterwards
};

// Each case loads a fresh image and harness, so bytes written or messages recorded in one case
// never reach the next.
TEST(AsmEdit, AnswersOfTheLibrary) {
  const AsmCase cases[] = {
      {"a one-byte instruction over a five-byte one", L"nop", 0x405, Folder::Stub, 32, true, "",
       {0x90, 0x30, 0x10, 0x40, 0x00}},
      {"not understood", L"xyz", 0x405, Folder::Stub, 32, true, "未知的命令", {0xA1, 0x30}},
      {"longer than the bytes left", L"long", 0x7F8, Folder::Stub, 32, true, "结束的文件已经是到达", {0, 0}},
      {"a length past the 64-byte buffer", L"huge", 0x410, Folder::Stub, 32, true,
       "TAsmEditDlg::CanClose() : opcode error", {0x90, 0x90}},
      {"the memory address of the line", L"addr", 0x410, Folder::Stub, 32, true, "", {0x10, 0x10, 0x40, 0x00}},
      {"the file offset with offsets shown", L"addr", 0x410, Folder::Stub, 32, false, "", {0x10, 0x04, 0x00, 0x00}},
      {"16-bit mode calls opcode16", L"mode", 0x410, Folder::Stub, 16, true, "", {16}},
      {"32-bit mode calls opcode", L"mode", 0x410, Folder::Stub, 32, true, "", {32}},
      {"no library in the program's folder", L"nop", 0x410, Folder::Empty, 32, true, "无法载入 OPCODE.DLL!!",
       {0x90, 0x90}},
      {"never from the current directory", L"nop", 0x405, Folder::CurrentDirectory, 32, true,
       "无法载入 OPCODE.DLL!!", {0xA1}},
  };
  // The current directory is saved because the CurrentDirectory case changes it. It is restored
  // right after EditInstruction, before any expectation can stop the loop.
  wchar_t oldDirectory[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, oldDirectory);
  for (const AsmCase& c : cases) {
    PatchableImage l(dumpImage());
    win::TDWin& doc = l.doc();
    // In the "addr" cases, VirtualOffsets decides what gets written: offset 0x410 becomes 10 10 40
    // 00 (0x401010) with memory addresses, and 10 04 00 00 with file offsets.
    doc.View().Bits = c.bits;
    doc.View().VirtualOffsets = c.memoryAddresses;
    doc.SetAssemblerFolder(c.folder == Folder::Stub    ? StubFolder()
                          : c.folder == Folder::Empty ? std::wstring(l.dir.path().begin(), l.dir.path().end())
                                                      : L".");
    if (c.folder == Folder::CurrentDirectory) SetCurrentDirectoryW(StubFolder().c_str());
    // An empty caption marks a case that writes. Any other caption is the one the recorded refusal
    // box must carry.
    const bool refused = *c.caption != 0;
    std::wstring stillTyped;
    // The first step types the text and presses OK. On a refusal the same dialog must come back,
    // so a second step reads the field to show the text survived and then cancels, which ends
    // EditInstruction.
    std::vector<DialogStep> steps = {{kCaption, [&](HWND d) {
                                        SetField(d, IDC_ASMEDIT_TEXT, c.typed);
                                        ClickButton(d, IDOK);
                                      }}};
    if (refused) steps.push_back({kCaption, [&](HWND d) {
                                    stillTyped = FieldText(d, IDC_ASMEDIT_TEXT);
                                    ClickButton(d, IDCANCEL);
                                  }});
    DialogDriver driver(std::move(steps));
    // Runs modally. The driver answers each dialog in turn, and the prompt recorder takes the
    // message box instead of showing it.
    const bool wrote = doc.EditInstruction(c.offset);
    SetCurrentDirectoryW(oldDirectory);

    EXPECT_TRUE(driver.finished()) << c.what;
    EXPECT_EQ(wrote, !refused) << c.what;
    // For refused cases the expected bytes are the untouched originals, compared over
    // c.after.size() bytes only.
    EXPECT_EQ(BytesAt(doc, c.offset, uint32_t(c.after.size())), c.after) << c.what;
    if (refused) {
      ASSERT_EQ(l.h.prompts.messages.size(), 1u) << c.what;
      EXPECT_EQ(l.h.prompts.messages[0].caption, c.caption) << c.what;
      EXPECT_EQ(stillTyped, c.typed) << c.what << ": the dialog stays open with the text";
      EXPECT_FALSE(doc.Document().FileChanged) << c.what;
    } else {
      EXPECT_TRUE(l.h.prompts.messages.empty()) << c.what;
      EXPECT_TRUE(doc.Document().FileChanged) << c.what;
    }
  }
}

TEST(AsmEdit, MissingLibraryMessage) {
  PatchableImage l(dumpImage());
  l.doc().SetAssemblerFolder(std::wstring(l.dir.path().begin(), l.dir.path().end()));
  // OK with no library in the folder brings up the message box and leaves the dialog open. Cancel
  // then closes it, so EditInstruction answers false.
  DialogDriver driver({{kCaption, [](HWND d) { ClickButton(d, IDOK); }}, {kCaption, [](HWND d) {
                          ClickButton(d, IDCANCEL);
                        }}});
  EXPECT_FALSE(l.doc().EditInstruction(0x400));
  ASSERT_EQ(l.h.prompts.messages.size(), 1u);
  const RecordedMessage& m = l.h.prompts.messages[0];
  EXPECT_EQ(m.caption, "无法载入 OPCODE.DLL!!");
  // rfind from position 0 matches only at the start, so this checks that the text begins with
  // these lines and leaves the rest unchecked.
  EXPECT_EQ(m.text.rfind("请要确定那 OPCODE.DLL 是在该RYX-Dasm 目录中!\n如果你没有那文件, 你可下载它于\n", 0), 0u);
  EXPECT_EQ(m.icon, MsgIcon::Exclamation);
}

TEST(AsmEdit, UndoRestoresByteByByte) {
  PatchableImage l(dumpImage());
  l.doc().SetAssemblerFolder(StubFolder());
  DialogDriver driver({{kCaption, [](HWND d) {
    SetField(d, IDC_ASMEDIT_TEXT, L"addr");
    ClickButton(d, IDOK);
  }}});
  ASSERT_TRUE(l.doc().EditInstruction(0x405));
  EXPECT_EQ(BytesAt(l.doc(), 0x405, 4), (std::vector<uint8_t>{0x05, 0x10, 0x40, 0x00}));
  l.Command(CM_UNDO);
  // Each undo puts back one byte, newest first. The first undo restores 0x408 to 0x40. Three more
  // bring back A1 30 10 40 and clear FileChanged.
  EXPECT_EQ(BytesAt(l.doc(), 0x405, 4), (std::vector<uint8_t>{0x05, 0x10, 0x40, 0x40})) << "newest byte first";
  for (int i = 0; i < 3; ++i) l.Command(CM_UNDO);
  EXPECT_EQ(BytesAt(l.doc(), 0x405, 4), (std::vector<uint8_t>{0xA1, 0x30, 0x10, 0x40}));
  EXPECT_FALSE(l.doc().Document().FileChanged);
}

TEST(AsmEdit, AClickOnTheMnemonicOpensIt) {
  PatchableImage l(dumpImage());
  l.doc().GotoOffset(0x400, 0);
  // Painting fills the listing's line offsets, which the search below reads.
  PaintedRows(l.h);
  win::TDWin& doc = l.doc();
  uint32_t row = 0;
  while (row + 1 < doc.Listing().Screen().LineSlots && doc.Listing().Screen().LineOffsets[row] != 0x405) ++row;
  ASSERT_EQ(doc.Listing().Screen().LineOffsets[row], 0x405u);
  doc.SetAssemblerFolder(StubFolder());
  DialogDriver driver({{kCaption, [](HWND d) {
    SetField(d, IDC_ASMEDIT_TEXT, L"nop");
    ClickButton(d, IDOK);
  }}});
  // The click falls at character column 32 of that row, one pixel below its top; the test expects
  // that column to hold the mnemonic.
  const LPARAM at = MAKELPARAM(32 * doc.Listing().CharWidth(), int(row) * doc.Listing().LineHeight() + 1);
  SendMessageW(doc.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(doc.GetHandle(), WM_LBUTTONUP, 0, at);
  l.h.pump();
  EXPECT_TRUE(driver.finished());
  EXPECT_EQ(BytesAt(doc, 0x405, 2), (std::vector<uint8_t>{0x90, 0x30}));
}

// The program's own opcode.dll, beside it: a retyped line in each mode.
TEST(AsmEdit, OurLibraryBesideTheProgram) {
  // With no SetAssemblerFolder call, the library comes from the document's default folder. In
  // 16-bit mode "inc eax" needs the 0x66 operand-size prefix, while "inc ax" is the bare 0x40.
  struct {
    const wchar_t* typed;
    uint32_t bits;
    std::vector<uint8_t> code;
  } cases[] = {{L"nop", 32, {0x90}}, {L"push ebp", 32, {0x55}}, {L"inc ax", 16, {0x40}}, {L"inc eax", 16, {0x66, 0x40}}};
  for (const auto& c : cases) {
    PatchableImage l(dumpImage());
    l.doc().View().Bits = c.bits;
    DialogDriver driver({{kCaption, [&](HWND d) {
      SetField(d, IDC_ASMEDIT_TEXT, c.typed);
      ClickButton(d, IDOK);
    }}});
    EXPECT_TRUE(l.doc().EditInstruction(0x410)) << c.bits;
    EXPECT_EQ(BytesAt(l.doc(), 0x410, uint32_t(c.code.size())), c.code) << c.bits;
    EXPECT_TRUE(l.h.prompts.messages.empty()) << c.bits;
  }
}

}  // namespace
}  // namespace ryx::test

// The replace dialog that answers a loader's name conflict through the
// listing window's message: its texts, each button's result, the edit limit,
// "show address", and a loader thread asking through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/document/command_ids.h"
#include "names_fixture.h"

namespace ryx::test {
namespace {

// The record a loader sends, with the imported name in a buffer of its own.
struct Conflict {
  // The buffer holds capacity bytes plus eight guard bytes of '#'. The imported text and its
  // terminator are copied to its start, so they must fit there.
  Conflict(uint32_t address, uint32_t capacity, const char* imported = "imported") : buffer(capacity + 8, '#') {
    std::strcpy(buffer.data(), imported);
    record.address = address;
    record.oldText = "old";
    record.newText = buffer.data();
    record.newTextCapacity = capacity;
  }
  LRESULT send(NamedDll& dll) {
    // wParam carries the record's address. SendMessageW returns only when the dialog has closed,
    // with the dialog's result.
    return SendMessageW(dll.doc().GetHandle(), win::TDWin::WM_NAMECONFLICT, reinterpret_cast<WPARAM>(&record), 0);
  }
  // Nothing written past the capacity.
  bool guardKept() const {
    // Every byte from index capacity on must still be '#': the answer and its terminator stay
    // within the first capacity bytes.
    return std::all_of(buffer.begin() + record.newTextCapacity, buffer.end(), [](char b) { return b == '#'; });
  }
  std::vector<char> buffer;
  TNameConflict record;
};

// result is the value the message returns: 10 for replace, 11 for replace always, 12 for skip, 13
// for always skip, and IDCANCEL for cancel.
struct ButtonCase {
  const char* what;
  int button;
  const wchar_t* typed;  // null: the field is left as shown
  LRESULT result;
  const char* newText;   // the loader's buffer afterwards
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.what; }

class ReplaceDialogButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ReplaceDialogButtons, EndWithTheirResult) {
  const ButtonCase& c = GetParam();
  NamedDll dll;
  Conflict conflict(dll.address, TNameImporter::kNewTextCapacity);
  std::wstring address, oldName, newName;
  bool showEnabled = false, focusOnNewName = false;
  DialogDriver driver({{kReplaceCaption, [&](HWND d) {
                          // The new-name field must hold the focus when the dialog opens.
                          focusOnNewName = GetFocus() == GetDlgItem(d, IDC_REPLACE_NEWNAME);
                          address = FieldText(d, IDC_REPLACE_ADDRESS);
                          oldName = FieldText(d, IDC_REPLACE_OLDNAME);
                          newName = FieldText(d, IDC_REPLACE_NEWNAME);
                          showEnabled = IsWindowEnabled(GetDlgItem(d, IDC_REPLACE_SHOWADDRESS));
                          if (c.typed) SetField(d, IDC_REPLACE_NEWNAME, c.typed);
                          ClickButton(d, c.button);
                        }}});
  EXPECT_EQ(conflict.send(dll), c.result);

  EXPECT_TRUE(driver.finished());
  wchar_t expectedAddress[16];
  // The address field shows eight uppercase hex digits.
  swprintf(expectedAddress, 16, L"%.8X", dll.address);
  EXPECT_EQ(address, expectedAddress);
  EXPECT_EQ(oldName, L"old");
  EXPECT_EQ(newName, L"imported");
  EXPECT_TRUE(showEnabled);
  EXPECT_TRUE(focusOnNewName);
  EXPECT_STREQ(conflict.buffer.data(), c.newText);
  EXPECT_TRUE(conflict.guardKept());
}

// Only plain replace copies the edited text back into the buffer. Every other button leaves
// "imported" there, even after an edit.
INSTANTIATE_TEST_SUITE_P(Table, ReplaceDialogButtons, ::testing::Values(
    ButtonCase{"replace, edited", IDC_REPLACE_REPLACE, L"edited", 10, "edited"},
    ButtonCase{"replace", IDC_REPLACE_REPLACE, nullptr, 10, "imported"},
    ButtonCase{"replace always keeps the edits out", IDC_REPLACE_ALWAYS, L"edited", 11, "imported"},
    ButtonCase{"skip", IDC_REPLACE_SKIP, L"edited", 12, "imported"},
    ButtonCase{"always skip", IDC_REPLACE_SKIPALWAYS, nullptr, 13, "imported"},
    ButtonCase{"cancel", IDCANCEL, L"edited", 2, "imported"}));

TEST(ReplaceDialog, EditIsLimitedToTheBuffer) {
  NamedDll dll;
  Conflict conflict(dll.address, 8, "abc");
  LRESULT limit = 0;
  DialogDriver driver({{kReplaceCaption, [&](HWND d) {
                          // With a capacity of 8, the field's limit is 7 characters, leaving room
                          // for the terminator.
                          limit = SendDlgItemMessageW(d, IDC_REPLACE_NEWNAME, EM_GETLIMITTEXT, 0, 0);
                          // Two bytes each in a double-byte ANSI code page: more than the
                          // buffer holds, though within the field's limit.
                          SetField(d, IDC_REPLACE_NEWNAME, L"\x4E00\x4E8C\x4E09\x56DB\x4E94\x516D\x4E03");
                          ClickButton(d, IDC_REPLACE_REPLACE);
                        }}});
  EXPECT_EQ(conflict.send(dll), 10);
  EXPECT_TRUE(driver.finished());
  EXPECT_EQ(limit, 7);
  // The stored text is cut to 7 bytes, so that with its terminator it fills the 8-byte capacity
  // and the guard stays intact.
  EXPECT_EQ(std::strlen(conflict.buffer.data()), 7u);
  EXPECT_TRUE(conflict.guardKept());
}

TEST(ReplaceDialog, ShowAddressScrollsTheListingAndStaysOpen) {
  NamedDll dll;
  // The last section's raw data start, a file offset away from the current top.
  const uint32_t offset = dll.doc().Document().image().sections.back().rawPointer;
  const uint32_t address = nameAddressOf(dll.doc().Document().image(), offset);
  ASSERT_NE(address, kNone);
  const uint32_t before = dll.doc().View().TopOffset;
  ASSERT_NE(before, offset);
  TReturnManager& history = dll.doc().Document().trace().history();
  const uint32_t entries = history.count();
  Conflict conflict(address, TNameImporter::kNewTextCapacity);
  uint32_t topWhileOpen = 0;
  // Both steps match the same caption. The first clicks "show address", and the dialog stays open.
  // The second finds it again, reads the top while it is still open, then skips.
  DialogDriver driver({{kReplaceCaption, [&](HWND d) { ClickButton(d, IDC_REPLACE_SHOWADDRESS); }},
                       {kReplaceCaption, [&](HWND d) {
                          topWhileOpen = dll.doc().View().TopOffset;
                          ClickButton(d, IDC_REPLACE_SKIP);
                        }}});
  // 12 is the skip result.
  EXPECT_EQ(conflict.send(dll), 12);
  EXPECT_TRUE(driver.finished());
  EXPECT_EQ(topWhileOpen, offset);
  // The view it left is recorded for going back.
  ASSERT_EQ(history.count(), entries + 1);
  // Showing the address adds one goto entry that holds the offset the view left.
  EXPECT_EQ(history.entry(entries).kind, int32_t(kReturnGoto));
  EXPECT_EQ(history.entry(entries).fileOffset, before);
}

TEST(ReplaceDialog, ShowAddressIsDisabledOutsideTheFile) {
  NamedDll dll;
  // Neither address maps to a byte of the file: one lies below the image base, the other far past
  // it.
  const uint32_t outside[] = {0x10, dll.doc().Document().image().imageBase + 0x7FFFFFF0};
  for (uint32_t address : outside) {
    Conflict conflict(address, TNameImporter::kNewTextCapacity);
    bool enabled = true;
    DialogDriver driver({{kReplaceCaption, [&](HWND d) {
                            enabled = IsWindowEnabled(GetDlgItem(d, IDC_REPLACE_SHOWADDRESS));
                            // The click on the disabled button must leave the view's top as it
                            // was; this is checked after the dialog closes.
                            ClickButton(d, IDC_REPLACE_SHOWADDRESS);
                            ClickButton(d, IDC_REPLACE_SKIP);
                          }}});
    const uint32_t top = dll.doc().View().TopOffset;
    EXPECT_EQ(conflict.send(dll), 12);
    EXPECT_TRUE(driver.finished());
    EXPECT_FALSE(enabled) << std::hex << address;
    EXPECT_EQ(dll.doc().View().TopOffset, top);
  }
}

// One loader answer: goesOn is what importName returns, stored is the name kept, and mode is the
// importer's conflict mode afterwards.
struct LoaderCase {
  const char* what;
  int button;
  const wchar_t* typed;
  bool goesOn;
  const char* stored;
  uint32_t mode;  // the loader's mode afterwards
};

void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.what; }

class ReplaceDialogForALoader : public ::testing::TestWithParam<LoaderCase> {};

TEST_P(ReplaceDialogForALoader, AnswersTheLoaderThread) {
  const LoaderCase& c = GetParam();
  NamedDll dll;
  TCommentContainer& store = dll.doc().Document().names();
  store.add(dll.address, "old", 0);
  // The importer reports conflicts through the window's handler, so an import on a worker thread
  // is answered by the dialog on this thread.
  TNameImporter importer(store, dll.doc().NameConflictHandler());
  DialogDriver driver({{kReplaceCaption, [&](HWND d) {
                          SetField(d, IDC_REPLACE_NEWNAME, c.typed);
                          ClickButton(d, c.button);
                        }}});
  // Starting from the opposite of the expected value shows that importName really assigned it.
  bool goesOn = !c.goesOn;
  // importName runs on the worker thread, and its conflict request is handled here while this
  // thread pumps, so the dialog runs on the test thread.
  RunWhilePumping([&] { goesOn = importer.importName(dll.address, "imported"); }, [&] { dll.pump(); });

  EXPECT_TRUE(driver.finished());
  EXPECT_EQ(goesOn, c.goesOn);
  EXPECT_EQ(store.textOf(dll.address), std::string(c.stored));
  EXPECT_EQ(importer.mode(), c.mode);
  // An answered conflict stores the name but leaves ProjectChanged false.
  EXPECT_EQ(dll.doc().Document().ProjectChanged, false) << "imported names do not change the project";
}

// Replace keeps the ask mode and stores the edit. Replace always switches to kReplace and stores
// the unedited name. Always skip switches to kKeep. Cancel makes importName return false, ending
// the load with the old name and the ask mode kept.
INSTANTIATE_TEST_SUITE_P(Table, ReplaceDialogForALoader, ::testing::Values(
    LoaderCase{"replace stores the edited name", IDC_REPLACE_REPLACE, L"edited", true, "edited",
               TCommentContainer::kAsk},
    LoaderCase{"replace always stores the unedited name", IDC_REPLACE_ALWAYS, L"edited", true, "imported",
               TCommentContainer::kReplace},
    LoaderCase{"always skip keeps the old name", IDC_REPLACE_SKIPALWAYS, L"edited", true, "old",
               TCommentContainer::kKeep},
    LoaderCase{"cancel ends the load", IDCANCEL, L"edited", false, "old", TCommentContainer::kAsk}));

}  // namespace
}  // namespace ryx::test

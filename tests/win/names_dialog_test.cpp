// The name dialog on a byte of the listing: add, edit, remove by emptying,
// cancel; and a loader's conflict answered while it is open.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <thread>

#include "core/document/command_ids.h"
#include "names_fixture.h"

namespace ryx::test {
namespace {

// One row of the name dialog table. projectChanged is the expected ProjectChanged flag afterwards,
// 0 or 1.
struct NameCase {
  const char* what;
  const char* before;    // the name when the dialog opens, null for none
  const wchar_t* typed;  // null: the field is left as shown
  int button;
  const wchar_t* after;  // null: no name afterwards
  uint32_t projectChanged;
};

// Lets gtest name each case by its description in output.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class NameDialog : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameDialog, OkAppliesCancelKeeps) {
  const NameCase& c = GetParam();
  NamedDll dll;
  ASSERT_NE(dll.address, kNone);
  if (c.before) dll.doc().Document().names().add(dll.address, c.before, 0);
  // Setting up a name must not mark the project changed, so the flag checked at the end reflects
  // only the dialog.
  ASSERT_EQ(dll.doc().Document().ProjectChanged, false);

  std::wstring shown = L"?";
  // Whether a name exists decides which dialog opens: the edit caption or the new caption.
  DialogDriver driver({{c.before ? kEditCaption : kNewCaption, [&](HWND d) {
                          shown = FieldText(d, IDC_NAME_TEXT);
                          if (c.typed) SetField(d, IDC_NAME_TEXT, c.typed);
                          ClickButton(d, c.button);
                        }}});
  // EditNameAt runs the dialog modally; the driver's timer acts inside its loop, so the step has
  // run when this returns.
  dll.doc().EditNameAt(dll.offset);

  EXPECT_TRUE(driver.finished());
  // The field shows the existing name converted from the ANSI code page, or is empty for a new
  // name.
  EXPECT_EQ(shown, c.before ? win::WideFromAnsi(c.before) : L"");
  std::optional<std::wstring> after = dll.name(dll.address);
  ASSERT_EQ(after.has_value(), c.after != nullptr);
  if (c.after) {
    EXPECT_EQ(*after, c.after);
  }
  EXPECT_EQ(dll.doc().Document().ProjectChanged, c.projectChanged);
}

// Only a real change sets ProjectChanged: OK with the text unchanged leaves it 0, while a
// case-only edit counts as a change. An emptied field removes the name.
INSTANTIATE_TEST_SUITE_P(Table, NameDialog, ::testing::Values(
    NameCase{"add", nullptr, L"start", IDOK, L"start", 1},
    NameCase{"add a name beyond ASCII", nullptr, L"caf\xE9", IDOK, L"caf\xE9", 1},
    NameCase{"add nothing", nullptr, nullptr, IDOK, nullptr, 0},
    NameCase{"add, cancelled", nullptr, L"start", IDCANCEL, nullptr, 0},
    NameCase{"edit", "old", L"new", IDOK, L"new", 1},
    NameCase{"edit the case only", "old", L"OLD", IDOK, L"OLD", 1},
    NameCase{"OK unchanged", "old", nullptr, IDOK, L"old", 0},
    NameCase{"emptied removes the name", "old", L"", IDOK, nullptr, 1},
    NameCase{"edit, cancelled", "old", L"new", IDCANCEL, L"old", 0}));

TEST(NameDialog, TheNameHeadsItsLineInTheListing) {
  NamedDll dll;
  DialogDriver driver({{kNewCaption, [&](HWND d) {
                          SetField(d, IDC_NAME_TEXT, L"start");
                          ClickButton(d, IDOK);
                        }}});
  // The top starts at the named byte, so its heading is the first thing painted.
  dll.doc().View().TopOffset = dll.offset;
  dll.doc().EditNameAt(dll.offset);
  const std::vector<std::string> rows = PaintedRows(dll.h);
  ASSERT_GE(rows.size(), 3u);
  // Expected order: the entry-point marker, the name's heading line, then the code line, which
  // starts with the address.
  EXPECT_EQ(rows[0], " --- 程序入口点---");
  EXPECT_EQ(rows[1], " ----  start  ----");
  char line[16];
  // The address is formatted as eight uppercase hex digits; rfind at position 0 checks that
  // rows[2] starts with it.
  std::snprintf(line, sizeof line, ":%08X ", dll.address);
  EXPECT_EQ(rows[2].rfind(line, 0), 0u) << rows[2];
}

TEST(NameDialog, ALoaderConflictIsAnsweredWhileItIsOpen) {
  NamedDll dll;
  const uint32_t other = dll.address + 1;
  TCommentContainer& store = dll.doc().Document().names();
  store.add(dll.address, "old", 0);
  store.add(other, "theirs", 0);

  TNameImporter importer(store, dll.doc().NameConflictHandler());
  bool goesOn = false;
  std::thread loader;
  // The first step starts the loader while the edit dialog is open. Its import at other conflicts
  // with "theirs" and opens the replace dialog above the edit dialog. The edit dialog is then
  // disabled, so the second step finds the replace dialog. The third step goes back to the edit
  // dialog once the replace dialog has closed.
  DialogDriver driver({
      {kEditCaption, [&](HWND) { loader = std::thread([&] { goesOn = importer.importName(other, "imported"); }); }},
      {kReplaceCaption, [&](HWND d) {
         SetField(d, IDC_REPLACE_NEWNAME, L"edited");
         ClickButton(d, IDC_REPLACE_REPLACE);
       }},
      {kEditCaption, [&](HWND d) {
         SetField(d, IDC_NAME_TEXT, L"mine");
         ClickButton(d, IDOK);
       }}});
  dll.doc().EditNameAt(dll.offset);
  // The thread exists only if the first step ran.
  if (loader.joinable()) loader.join();

  EXPECT_TRUE(driver.finished());
  // True shows the importer went on after the replace answer.
  EXPECT_TRUE(goesOn);
  EXPECT_EQ(dll.name(other), std::wstring(L"edited"));
  EXPECT_EQ(dll.name(dll.address), std::wstring(L"mine"));
}

}  // namespace
}  // namespace ryx::test

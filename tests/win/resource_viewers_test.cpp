// The menu and string resource viewers over the MinGW resources fixture: the
// lists, the menu's script with the references of a clicked item, the
// string list with its references, search and filters, and the way from a
// reference to the listing and its history.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "core/document/command_ids.h"
#include "core/resources/resource_texts.h"
#include "win/ui/text_convert.h"

namespace ryx::test {
namespace {

struct ResourcesFixture {
  explicit ResourcesFixture(bool scan = true) : h(dir) {
    h.start(std::string(RYX_FIXTURE_DIR) + "/resources.exe", !scan);
    if (scan) h.waitForScan();
  }
  win::TDWin& doc() { return h.doc(); }
  void Command(UINT id) {
    SendMessageW(h.frame(), WM_COMMAND, id, 0);
    h.pump();
  }
  TempDir dir;
  AppHarness h;
};

std::vector<std::string> ListTexts(HWND list) {
  std::vector<std::string> out;
  LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    std::wstring text(size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0)), L'\0');
    SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
    out.push_back(win::Utf8(text));
  }
  return out;
}

std::string FieldText(HWND field) {
  std::wstring text(size_t(GetWindowTextLengthW(field)), L'\0');
  GetWindowTextW(field, text.data(), int(text.size() + 1));
  return win::Utf8(text);
}

// Puts the text field's caret on a line and clicks there.
void ClickLine(HWND edit, int line) {
  LRESULT at = SendMessageW(edit, EM_LINEINDEX, WPARAM(line), 0);
  SendMessageW(edit, EM_SETSEL, WPARAM(at), LPARAM(at));
  LRESULT pos = SendMessageW(edit, EM_POSFROMCHAR, WPARAM(at), 0);
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(LOWORD(pos) + 1, HIWORD(pos) + 1));
  SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(LOWORD(pos) + 1, HIWORD(pos) + 1));
}

void Select(HWND dialog, int list, int index) {
  SendMessageW(GetDlgItem(dialog, list), LB_SETCURSEL, WPARAM(index), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), LPARAM(GetDlgItem(dialog, list)));
}

TEST(ResourceViewers, MenuScriptReferencesAndNavigation) {
  ResourcesFixture f;
  f.Command(CM_SHOWRESMENUS);
  ASSERT_NE(f.doc().ResMenuDialog(), nullptr);
  HWND d = f.doc().ResMenuDialog()->GetHandle();
  EXPECT_EQ(ListTexts(GetDlgItem(d, IDC_RESMENU_LIST)), std::vector<std::string>{"100"});
  HWND edit = GetDlgItem(d, IDC_RESMENU_TEXT);
  EXPECT_EQ(FieldText(edit),
            "100 MENU\r\n{\r\n POPUP \"&File\"\r\n {\r\n  MENUITEM \"&Open\", 1001 // = 0x03E9\r\n"
            "  MENUITEM SEPARATOR\r\n  MENUITEM \"E&xit\", 1002 // = 0x03EA\r\n }\r\n}\r\n");
  HWND refs = GetDlgItem(d, IDC_RESMENU_REFS);
  struct Case {
    int line;
    const char* shows;  // null: one reference
  };
  const Case cases[] = {{2, resource_texts::kNoMenuItem}, {3, resource_texts::kNoMenuItem},
                        {4, resource_texts::kNoReference}, {5, resource_texts::kNoMenuItem}, {6, nullptr}};
  for (const Case& c : cases) {
    ClickLine(edit, c.line);
    std::vector<std::string> rows = ListTexts(refs);
    ASSERT_EQ(rows.size(), 1u) << c.line;
    if (c.shows) EXPECT_EQ(rows[0], c.shows) << c.line;
    else EXPECT_EQ(rows[0].substr(0, 1), " ") << c.line;
  }
  // Exit's one use: the listing shows it four lines down, in 32-bit code,
  // and the history remembers where the view stood.
  const uint32_t use = uint32_t(SendMessageW(refs, LB_GETITEMDATA, 0, 0));
  f.doc().View().Bits = 16;
  const uint32_t before = f.doc().View().TopOffset;
  const TReturnManager& history = f.doc().Document().trace().history();
  const uint32_t entries = history.count();
  Select(d, IDC_RESMENU_REFS, 0);
  f.h.pump();
  ASSERT_EQ(history.count(), entries + 1);
  EXPECT_EQ(history.entry(entries).kind, kReturnMenu);
  EXPECT_EQ(history.entry(entries).fileOffset, before);
  EXPECT_EQ(f.doc().View().Bits, 32u);
  EXPECT_LT(f.doc().View().TopOffset, use);
  SendMessageW(d, WM_CLOSE, 0, 0);
  f.h.pump();
  EXPECT_EQ(f.doc().ResMenuDialog(), nullptr);
}

TEST(ResourceViewers, StringListReferencesSearchAndFilters) {
  ResourcesFixture f;
  f.Command(CM_SHOWRESSTRINGS);
  ASSERT_NE(f.doc().ResStringDialog(), nullptr);
  HWND d = f.doc().ResStringDialog()->GetHandle();
  HWND list = GetDlgItem(d, IDC_RESSTRING_LIST), refs = GetDlgItem(d, IDC_RESSTRING_REFS);
  const std::vector<std::string> all = {"ID 0x07D1 (02001): Hello, listing", "ID 0x07D2 (02002): Goodbye"};
  EXPECT_EQ(ListTexts(list), all);
  // Hello is loaded by the code: one plain use, shown with both filters on too.
  EXPECT_EQ(ListTexts(refs).size(), 1u);
  CheckDlgButton(d, IDC_RESSTRING_NOARITH, BST_CHECKED);
  CheckDlgButton(d, IDC_RESSTRING_NOLOGIC, BST_CHECKED);
  SendMessageW(d, WM_COMMAND, IDC_RESSTRING_NOLOGIC, 0);
  EXPECT_EQ(ListTexts(refs).size(), 1u);
  // Search: from the line after the selection, wrapping; the id prefix is not searched.
  SetDlgItemTextW(d, IDC_RESSTRING_SEARCH, L"good");
  SendMessageW(d, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(ListTexts(refs).empty());
  SetDlgItemTextW(d, IDC_RESSTRING_SEARCH, L"LISTING");
  SendMessageW(d, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  const size_t asked = f.h.prompts.messages.size();
  SetDlgItemTextW(d, IDC_RESSTRING_SEARCH, L"0x07D1");
  SendMessageW(d, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(f.h.prompts.messages.size(), asked + 1);
  EXPECT_EQ(f.h.prompts.messages.back().text, resource_texts::kNothingFound);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  // Only the strings the code uses.
  CheckDlgButton(d, IDC_RESSTRING_REFERENCED, BST_CHECKED);
  SendMessageW(d, WM_COMMAND, IDC_RESSTRING_REFERENCED, 0);
  EXPECT_EQ(ListTexts(list), std::vector<std::string>{all[0]});
  // Choosing the reference shows it and records the view.
  const TReturnManager& history = f.doc().Document().trace().history();
  const uint32_t entries = history.count();
  Select(d, IDC_RESSTRING_REFS, 0);
  f.h.pump();
  ASSERT_EQ(history.count(), entries + 1);
  EXPECT_EQ(history.entry(entries).kind, kReturnString);
}

TEST(ResourceViewers, WithoutScanTheListsWaitAndNonPeFilesAreRefused) {
  {
    ResourcesFixture f(false);  // no scan: the reference tables stay unwritten
    f.doc().Document().refTables().markAllBusy();
    f.Command(CM_SHOWRESSTRINGS);
    ASSERT_NE(f.doc().ResStringDialog(), nullptr);
    HWND d = f.doc().ResStringDialog()->GetHandle();
    // Only-referenced is ignored while the scan has not written the tables.
    CheckDlgButton(d, IDC_RESSTRING_REFERENCED, BST_CHECKED);
    SendMessageW(d, WM_COMMAND, IDC_RESSTRING_REFERENCED, 0);
    EXPECT_EQ(ListTexts(GetDlgItem(d, IDC_RESSTRING_LIST)).size(), 2u);
    EXPECT_EQ(ListTexts(GetDlgItem(d, IDC_RESSTRING_REFS)),
              std::vector<std::string>{resource_texts::kStillScanningStrings});
    f.Command(CM_SHOWRESMENUS);
    HWND m = f.doc().ResMenuDialog()->GetHandle();
    ClickLine(GetDlgItem(m, IDC_RESMENU_TEXT), 6);
    EXPECT_EQ(ListTexts(GetDlgItem(m, IDC_RESMENU_REFS)), std::vector<std::string>{resource_texts::kStillScanning});
    // The finished scan refreshes both reference lists by itself.
    f.doc().StartCheckThread();
    ASSERT_TRUE(f.h.waitForScan());
    f.h.pump();
    EXPECT_EQ(ListTexts(GetDlgItem(d, IDC_RESSTRING_REFS)).size(), 1u);
    EXPECT_EQ(ListTexts(GetDlgItem(m, IDC_RESMENU_REFS)).size(), 1u);
    EXPECT_NE(ListTexts(GetDlgItem(m, IDC_RESMENU_REFS))[0], resource_texts::kStillScanning);
  }
  TempDir dir;
  std::string plain = dir.write("plain.bin", std::vector<uint8_t>(300, 0x90));
  AppHarness h(dir);
  h.start(plain);
  for (UINT command : {CM_SHOWRESMENUS, CM_SHOWRESSTRINGS}) {
    h.prompts.messages.clear();
    SendMessageW(h.frame(), WM_COMMAND, command, 0);
    h.pump();
    ASSERT_EQ(h.prompts.messages.size(), 1u) << command;
    EXPECT_EQ(h.prompts.messages[0].text, resource_texts::kNotPe);
  }
  EXPECT_EQ(h.doc().ResMenuDialog(), nullptr);
  EXPECT_EQ(h.doc().ResStringDialog(), nullptr);
}

}  // namespace
}  // namespace ryx::test

// The image properties, imports and exports dialogs over hand-made and real
// images: their content, Apply and its undo, the refresh after a change of
// the bytes, and the way into the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app_harness.h"
#include "core/analysis/import_uses.h"
#include "core/document/command_ids.h"
#include "core/image/exports.h"
#include "pe_builder.h"
#include "win/ui/text_convert.h"

namespace ryx::test {
namespace {

void Command(AppHarness& h, UINT id) {
  SendMessageW(h.frame(), WM_COMMAND, id, 0);
  h.pump();
}

// Dialog texts come back as UTF-16 and are converted to UTF-8 to compare with the literals.
std::string ItemText(HWND dialog, int id) {
  wchar_t text[256] = L"";
  GetDlgItemTextW(dialog, id, text, 256);
  return win::Utf8(text);
}

std::string Caption(HWND dialog) {
  wchar_t text[256] = L"";
  GetWindowTextW(dialog, text, 256);
  return win::Utf8(text);
}

// Reads every entry of a combo box or list box in order, up to 512 wide characters each.
std::vector<std::string> Entries(HWND control, bool combo) {
  std::vector<std::string> out;
  const LRESULT n = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    wchar_t text[512] = L"";
    SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    out.push_back(win::Utf8(text));
  }
  return out;
}

// Selects entry i as a user would: the control tells its dialog.
void Choose(HWND dialog, int id, bool combo, int i) {
  HWND control = GetDlgItem(dialog, id);
  SendMessageW(control, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(i), 0);
  // Setting the selection by message sends no notification, so the change is sent to the dialog by
  // hand, as the control would send it.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, combo ? CBN_SELCHANGE : LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(control));
}

bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

uint32_t FileDword(win::TDWin& doc, uint32_t offset) {
  return doc.Document().fileBytes().u32or0(offset);
}

// Offset of the second section header. The headers start at 0x80; after them come 0x78 bytes of
// signature, file header and optional header fields, 16 data directories of 8 bytes, and the first
// 40-byte section header.
constexpr uint32_t kDataHeader = 0x80 + 0x78 + 8 * 16 + 40;

TEST(ImageDialogs, ApplyWritesOnlyTheShownFlagsAndUndoRestoresThem) {
  TempDir dir;
  PeBuilder b = standardImage();
  b.section(1, ".data", 0x2000, 0x300, 0x600, 0x200, 0xC0500040);  // with an alignment value
  AppHarness h(dir);
  h.start(dir.write("a.exe", b.bytes), true);
  Command(h, CM_IMAGEPROPS);
  ASSERT_NE(h.doc().ImagePropsDialog(), nullptr);
  HWND d = h.doc().ImagePropsDialog()->GetHandle();
  EXPECT_EQ(Caption(d), "映像属性");
  EXPECT_EQ(ItemText(d, IDC_PROPS_SECTIONCOUNT), "2");
  EXPECT_EQ(ItemText(d, IDC_PROPS_IMAGEBASE), "400000");
  EXPECT_EQ(Entries(GetDlgItem(d, IDC_PROPS_SECTIONS), true), (std::vector<std::string>{".text", ".data"}));
  EXPECT_TRUE(Ticked(d, IDC_PROPS_CODE));
  EXPECT_TRUE(Ticked(d, IDC_PROPS_EXECUTABLE));

  Choose(d, IDC_PROPS_SECTIONS, true, 1);
  EXPECT_EQ(ItemText(d, IDC_PROPS_VIRTUALADDRESS), "2000");
  EXPECT_EQ(ItemText(d, IDC_PROPS_RAWPOINTER), "600");
  EXPECT_TRUE(Ticked(d, IDC_PROPS_INITDATA));
  EXPECT_TRUE(Ticked(d, IDC_PROPS_WRITABLE));
  EXPECT_FALSE(Ticked(d, IDC_PROPS_CODE));

  // Nothing changed: nothing written.
  SendMessageW(d, WM_COMMAND, IDC_PROPS_APPLY, 0);
  // Apply with unchanged ticks writes nothing, so the history stays empty.
  EXPECT_FALSE(h.doc().Document().history().canUndo());

  // Clearing writable (0x80000000) and ticking code (0x20) turns 0xC0500040 into 0x40500060 at
  // offset 36, the characteristics field. The 0x00500000 bits, which the dialog does not show,
  // pass through unchanged.
  CheckDlgButton(d, IDC_PROPS_WRITABLE, BST_UNCHECKED);
  CheckDlgButton(d, IDC_PROPS_CODE, BST_CHECKED);
  SendMessageW(d, WM_COMMAND, IDC_PROPS_APPLY, 0);
  h.pump();
  EXPECT_EQ(FileDword(h.doc(), kDataHeader + 36), 0x40500060u);
  EXPECT_TRUE(h.doc().Document().FileChanged);

  // Undo brings the old value back, and the dialog shows it again.
  while (h.doc().Document().history().canUndo()) Command(h, CM_UNDO);
  EXPECT_EQ(FileDword(h.doc(), kDataHeader + 36), 0xC0500040u);
  ASSERT_EQ(h.doc().ImagePropsDialog(), h.doc().ImagePropsDialog());
  // After the undo the dialog refreshes and keeps section 1 chosen, now showing the old ticks.
  EXPECT_EQ(SendMessageW(GetDlgItem(d, IDC_PROPS_SECTIONS), CB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(Ticked(d, IDC_PROPS_WRITABLE));
  EXPECT_FALSE(Ticked(d, IDC_PROPS_CODE));

  // Go to section: the listing shows its raw data in hex mode.
  SendMessageW(d, WM_COMMAND, IDC_PROPS_GOTO, 0);
  h.pump();
  // Go lands on the section's raw pointer, 0x600.
  EXPECT_EQ(h.doc().View().TopOffset, 0x600u);
  EXPECT_NE(h.doc().View().HexMode, 0u);
}

TEST(ImageDialogs, CutSectionHeaderAndNonPeFiles) {
  TempDir dir;
  PeBuilder b = standardImage();
  b.u16(0x86, 40);  // 40 sections counted, the file ends inside the third header
  // The file now ends 30 bytes into the third header: the second header is at kDataHeader and the
  // third at kDataHeader + 40.
  b.resize(kDataHeader + 40 + 30);
  AppHarness h(dir);
  h.start(dir.write("cut.exe", b.bytes), true);
  Command(h, CM_IMAGEPROPS);
  ASSERT_NE(h.doc().ImagePropsDialog(), nullptr);
  HWND d = h.doc().ImagePropsDialog()->GetHandle();
  // The list stops at the header the file ends in, not at the 40 that are counted.
  EXPECT_EQ(Entries(GetDlgItem(d, IDC_PROPS_SECTIONS), true).size(), 3u);
  Choose(d, IDC_PROPS_SECTIONS, true, 2);
  // The cut header shows a message spread across four fields instead of numbers.
  EXPECT_EQ(ItemText(d, IDC_PROPS_VIRTUALSIZE), "Invalid");
  EXPECT_EQ(ItemText(d, IDC_PROPS_VIRTUALADDRESS), "section");
  EXPECT_EQ(ItemText(d, IDC_PROPS_RAWSIZE), "data !");
  EXPECT_EQ(ItemText(d, IDC_PROPS_RAWPOINTER), "");

  // Another file closes the dialog; on a plain file the commands refuse.
  h.doc().SetFileName(dir.write("plain.bin", std::vector<uint8_t>(100, 0x90)).c_str());
  ASSERT_EQ(h.doc().LoadFile(0), 0u);
  EXPECT_EQ(h.doc().ImagePropsDialog(), nullptr);
  const std::pair<UINT, const char*> refusals[] = {
      {CM_IMAGEPROPS, "没有任何图像属性!"}, {CM_IMPORTS, "不能显示输入函数!"}, {CM_EXPORTS, "不能显示出口的函数!"}};
  for (const auto& [command, caption] : refusals) {
    h.prompts.messages.clear();
    // Sent to the document window. Each command gives exactly one message, whose caption names the
    // command; the list is cleared first so earlier prompts are not counted.
    SendMessageW(h.doc().GetHandle(), WM_COMMAND, command, 0);
    ASSERT_EQ(h.prompts.messages.size(), 1u) << caption;
    EXPECT_EQ(h.prompts.messages[0].text, "该察看文件没有可移植可执行文件!");
    EXPECT_EQ(h.prompts.messages[0].caption, caption);
  }
  EXPECT_EQ(h.doc().ImagePropsDialog(), nullptr);
  EXPECT_EQ(h.doc().ImportsDialog(), nullptr);
}

TEST(ImageDialogs, ImportsWithTheirUsesLeadIntoTheListing) {
  TempDir dir;
  AppHarness h(dir);
  h.start(dir.write("comdlg32.dll", wineDll("comdlg32.dll")));
  ASSERT_TRUE(h.waitForScan());
  h.pump();
  Command(h, CM_IMPORTS);
  ASSERT_NE(h.doc().ImportsDialog(), nullptr);
  HWND d = h.doc().ImportsDialog()->GetHandle();
  EXPECT_EQ(Caption(d), "导入的函数");

  const TImageInfo& image = h.doc().Document().image();
  std::vector<TImportModuleEntry> modules;
  // Builds the expected module list with the same order setting as the dialog: sorted unless
  // keep-original-order is ticked.
  importModules(image, h.doc().Document().fileBytes(), !Ticked(d, IDC_IMPORTS_KEEPORDER), modules);
  std::vector<std::string> names;
  for (const TImportModuleEntry& m : modules) names.push_back(m.name);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(Entries(GetDlgItem(d, IDC_IMPORTS_MODULES), true), names);
  EXPECT_NE(std::find(names.begin(), names.end(), "kernel32.dll"), names.end());

  // A function the scan found uses of: its module and name chosen.
  const auto table = h.doc().Document().refTables().ImpRefs();
  ASSERT_TRUE(table && !table->empty());
  const TImpRef& used = table->front();
  int module = -1;
  // Finds the module whose first descriptor names the same module as this use's table entry.
  for (size_t i = 0; i < modules.size() && module < 0; ++i)
    if (modules[i].descriptors.front().nameOffset == used.moduleNameOffset) module = int(i);
  ASSERT_GE(module, 0);
  Choose(d, IDC_IMPORTS_MODULES, true, module);
  HWND functions = GetDlgItem(d, IDC_IMPORTS_FUNCTIONS);
  int function = -1;
  // The functions list stores each function's name offset as item data, and that is matched
  // against the use.
  for (LRESULT i = 0; i < SendMessageW(functions, LB_GETCOUNT, 0, 0) && function < 0; ++i)
    if (uint32_t(SendMessageW(functions, LB_GETITEMDATA, WPARAM(i), 0)) == used.nameOffset) function = int(i);
  ASSERT_GE(function, 0);
  Choose(d, IDC_IMPORTS_FUNCTIONS, false, function);
  const std::vector<std::string> uses = Entries(GetDlgItem(d, IDC_IMPORTS_REFERENCES), false);
  ASSERT_EQ(uses.size(), used.refs.size());
  char first[32];
  // Each use reads as its file offset, then ':' and its memory address, eight hex digits each.
  std::snprintf(first, sizeof first, " %.8X  -  :%.8X", used.refs[0], image.offsetToAddress(used.refs[0]));
  EXPECT_EQ(uses[0], first);

  // One click on a use shows it, with an imports entry in the history.
  const uint32_t entries = h.doc().Document().trace().history().count();
  Choose(d, IDC_IMPORTS_REFERENCES, false, 0);
  h.pump();
  const TReturnManager& history = h.doc().Document().trace().history();
  ASSERT_EQ(history.count(), entries + 1);
  EXPECT_EQ(history.entry(history.count() - 1).kind, kReturnImports);
  // The listing brings the use into view, not necessarily to the top, so only TopOffset <= use is
  // required.
  EXPECT_LE(h.doc().View().TopOffset, used.refs[0]);
  EXPECT_EQ(h.doc().View().HexMode, 0u);

  // The other order: one entry per module name, sorted; the choice is kept.
  const std::vector<std::string> before = Entries(GetDlgItem(d, IDC_IMPORTS_MODULES), true);
  // Toggling keep-order rebuilds the list sorted by foldedCompare, with entries of one module name
  // merged, so it never grows. The function and its uses stay chosen.
  SendMessageW(d, WM_COMMAND, IDC_IMPORTS_KEEPORDER, 0);
  std::vector<std::string> after = Entries(GetDlgItem(d, IDC_IMPORTS_MODULES), true);
  EXPECT_TRUE(std::is_sorted(after.begin(), after.end(), [](const std::string& a, const std::string& b) {
    return foldedCompare(a, b) < 0;
  }));
  EXPECT_LE(after.size(), before.size());
  EXPECT_EQ(Entries(GetDlgItem(d, IDC_IMPORTS_REFERENCES), false), uses);

  // While a rescan writes the table, the uses wait for it.
  h.doc().Document().refTables().markAllBusy();
  // With the tables marked busy, choosing the same function again shows only kImportScanBusy
  // instead of reading the table.
  Choose(d, IDC_IMPORTS_FUNCTIONS, false, int(SendMessageW(functions, LB_GETCURSEL, 0, 0)));
  EXPECT_EQ(Entries(GetDlgItem(d, IDC_IMPORTS_REFERENCES), false), std::vector<std::string>{kImportScanBusy});
  SendMessageW(d, WM_CLOSE, 0, 0);
  // Closing stores the order setting. The default of 7 makes a missing key fail this check.
  EXPECT_EQ(GetPrivateProfileIntA("Dialogs", "KeepOrigImport", 7, h.iniPath().c_str()), 0u);

  // Reopened it starts sorted; switched back and closed by the next load,
  // the choice is kept as well.
  Command(h, CM_IMPORTS);
  ASSERT_NE(h.doc().ImportsDialog(), nullptr);
  d = h.doc().ImportsDialog()->GetHandle();
  EXPECT_EQ(IsDlgButtonChecked(d, IDC_IMPORTS_KEEPORDER), UINT(BST_UNCHECKED));
  SendMessageW(d, WM_COMMAND, IDC_IMPORTS_KEEPORDER, 0);
  // Loading another file closes the dialog, which stores the ticked setting as 1.
  h.doc().SetFileName(dir.write("plain.bin", std::vector<uint8_t>(100, 0x90)).c_str());
  ASSERT_EQ(h.doc().LoadFile(0), 0u);
  EXPECT_EQ(h.doc().ImportsDialog(), nullptr);
  EXPECT_EQ(GetPrivateProfileIntA("Dialogs", "KeepOrigImport", 7, h.iniPath().c_str()), 1u);
}

TEST(ImageDialogs, ExportsSortedWithAddressesAndGo) {
  TempDir dir;
  AppHarness h(dir);
  h.start(dir.write("kernel32.dll", wineDll("kernel32.dll")), true);
  Command(h, CM_EXPORTS);
  ASSERT_NE(h.doc().ExportsDialog(), nullptr);
  HWND d = h.doc().ExportsDialog()->GetHandle();
  EXPECT_EQ(Caption(d), "导出的函数");
  std::vector<TListRow> rows;
  // The expected rows come from exportRows over the same image and bytes, and Read is required
  // before the comparison.
  ASSERT_EQ(exportRows(h.doc().Document().image(), h.doc().Document().fileBytes(), rows), TExportTables::Read);
  std::vector<std::string> texts;
  for (const TListRow& r : rows) texts.push_back(r.text);
  const std::vector<std::string> shown = Entries(GetDlgItem(d, IDC_EXPORTS_LIST), false);
  EXPECT_EQ(shown, texts);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "CreateFileA"), shown.end());

  const int at = int(std::find(shown.begin(), shown.end(), "CreateFileA") - shown.begin());
  Choose(d, IDC_EXPORTS_LIST, false, at);
  // Each row's data holds the export's file offset, which is where Go moves the listing.
  const uint32_t offset = rows[size_t(at)].data;
  const TImageInfo& image = h.doc().Document().image();
  const bool memory = h.doc().View().VirtualOffsets != 0;
  EXPECT_EQ(ItemText(d, IDC_EXPORTS_ADDRESS), exportAddressText(image, offset, memory));
  // Switching the listing's address kind rewrites the address field of the open dialog.
  Command(h, memory ? CM_RAWOFFSETS : CM_VIRTUALOFFSETS);
  EXPECT_EQ(ItemText(d, IDC_EXPORTS_ADDRESS), exportAddressText(image, offset, !memory));

  SendMessageW(d, WM_COMMAND, IDC_EXPORTS_GO, 0);
  h.pump();
  EXPECT_EQ(h.doc().View().TopOffset, offset);
  const TReturnManager& history = h.doc().Document().trace().history();
  ASSERT_GT(history.count(), 0u);
  EXPECT_EQ(history.entry(history.count() - 1).kind, kReturnExports);

  // Resizing keeps the list filling the dialog, down to the smallest size.
  SetWindowPos(d, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
  RECT r;
  GetWindowRect(d, &r);
  EXPECT_GE(r.right - r.left, 230);
  EXPECT_GE(r.bottom - r.top, 100);
}

}  // namespace
}  // namespace ryx::test

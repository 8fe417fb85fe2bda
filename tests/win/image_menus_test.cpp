/*
 * Checks that the frame's menu bar and its TLS popup follow the file that was loaded last. A PE
 * image with exports adds the image properties, exports and imports items. A plain file removes
 * them. A failed load clears them along with the image state. Each item of the TLS popup is
 * labelled from the callback list it reads, and opening the popup asks the enablers again. It also
 * checks that offsetToDisplay changes with VirtualOffsets and with the kind of image that is
 * loaded.
 */
#include <gtest/gtest.h>

#include "app_harness.h"
#include "core/document/command_ids.h"
#include "pe_builder.h"
#include "win/ui/text_convert.h"

namespace ryx::test {
namespace {

// GetMenuState gives -1 for a command that is not on the bar.
bool HasItem(HMENU bar, UINT command) { return GetMenuState(bar, command, MF_BYCOMMAND) != UINT(-1); }

std::string ItemText(HMENU menu, UINT position) {
  wchar_t text[128] = L"";
  GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
  return win::Utf8(text);
}

// The TLS popup is item 5 of the bar's popup at index 4.
HMENU TlsPopup(HWND frame) { return GetSubMenu(GetSubMenu(GetMenu(frame), 4), 5); }

bool TlsPopupGreyed(HWND frame) {
  return (GetMenuState(GetSubMenu(GetMenu(frame), 4), 5, MF_BYPOSITION) & MF_GRAYED) != 0;
}

// The standard image with a TLS directory naming two callbacks in .text.
std::vector<uint8_t> TlsImage() {
  PeBuilder b = standardImage();
  // The directory's RVA 0x2000 maps to file 0x600. AddressOfCallBacks 0x402020 is RVA 0x2020, file
  // 0x620, where the two callbacks are listed.
  b.directory(9, 0x2000, 24);                     // TLS directory at the start of .data
  b.u32(0x600 + 0x0C, 0x402020);                  // AddressOfCallBacks
  b.u32(0x620, 0x401010).u32(0x624, 0x401030);    // two callbacks, then 0
  return b.bytes;
}

TEST(ImageMenus, FollowTheLoadedImage) {
  TempDir dir;
  std::string kernel = dir.write("kernel32.dll", wineDll("kernel32.dll"));
  std::string plain = dir.write("plain.bin", std::vector<uint8_t>(100, 0x90));
  std::string tls = dir.write("tls.exe", TlsImage());
  ASSERT_GT(wineDll("kernel32.dll").size(), 0u);
  AppHarness h(dir);
  h.start(kernel);
  HMENU bar = GetMenu(h.frame());
  ASSERT_TRUE(h.doc().Document().image().hasExports);
  // Items are checked by position, so the order on the bar is part of what is tested.
  EXPECT_EQ(ItemText(bar, 5), "映像属性(&P)");
  EXPECT_EQ(ItemText(bar, 6), "输出表(&E)");
  EXPECT_EQ(GetMenuItemID(bar, 7), UINT(CM_IMPORTS));
  EXPECT_TRUE(TlsPopupGreyed(h.frame()));

  // A plain file takes the image entries away.
  h.doc().SetFileName(plain.c_str());
  ASSERT_EQ(h.doc().LoadFile(1), 0u);
  EXPECT_FALSE(HasItem(bar, CM_IMAGEPROPS));
  EXPECT_FALSE(HasItem(bar, CM_EXPORTS));
  EXPECT_FALSE(HasItem(bar, CM_IMPORTS));
  // With the image items gone, a plain file leaves seven items.
  EXPECT_EQ(GetMenuItemCount(bar), 7);

  // Two TLS callbacks: named entries 1 and 2, greyed 3 and 4.
  h.doc().SetFileName(tls.c_str());
  ASSERT_EQ(h.doc().LoadFile(1), 0u);
  EXPECT_TRUE(HasItem(bar, CM_IMAGEPROPS));
  EXPECT_FALSE(HasItem(bar, CM_EXPORTS));
  EXPECT_FALSE(TlsPopupGreyed(h.frame()));
  HMENU popup = TlsPopup(h.frame());
  EXPECT_EQ(ItemText(popup, 0), "Callback 1 (:00401010)");
  EXPECT_EQ(ItemText(popup, 1), "Callback 2 (:00401030)");
  EXPECT_EQ(ItemText(popup, 2), "Callback 3");
  EXPECT_EQ(ItemText(popup, 3), "Callback 4");
  EXPECT_EQ(ItemText(popup, 4), "更多...");
  EXPECT_FALSE(GetMenuState(popup, 1, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(popup, 2, MF_BYPOSITION) & MF_GRAYED);
  // Opened, the popup asks the enablers: "more" needs five callbacks.
  SendMessageW(h.frame(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 5);
  EXPECT_FALSE(GetMenuState(popup, 1, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(popup, 2, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(popup, CM_TLSMORE, MF_BYCOMMAND) & MF_GRAYED);
}

TEST(ImageMenus, FailedLoadLeavesNothingOfThePreviousFile) {
  TempDir dir;
  std::string kernel = dir.write("kernel32.dll", wineDll("kernel32.dll"));
  AppHarness h(dir);
  h.start(kernel);
  h.doc().SetFileName(dir.file("vanished.dll").c_str());
  // LoadFile gives 1 when the file cannot be read, and nothing from kernel32 remains.
  EXPECT_EQ(h.doc().LoadFile(1), 1u);
  HMENU bar = GetMenu(h.frame());
  EXPECT_FALSE(HasItem(bar, CM_IMAGEPROPS));
  EXPECT_FALSE(HasItem(bar, CM_EXPORTS));
  EXPECT_EQ(h.doc().Document().image().isPE, 0u);
  EXPECT_EQ(h.doc().Document().image().sectionCount, 0u);
  EXPECT_FALSE(h.doc().Document().loaded());
  EXPECT_EQ(h.doc().View().FileSize, 0u);
}

TEST(ImageMenus, DisplayedAddressesOfTheLoadedImage) {
  TempDir dir;
  std::string pe = dir.write("a.exe", standardImage().bytes);
  AppHarness h(dir);
  h.start(pe);
  // 0x410 lies 0x10 into .text, so it is RVA 0x1010 and address 0x401010. With VirtualOffsets off,
  // the raw offset is shown.
  EXPECT_EQ(h.doc().offsetToDisplay(0x410), 0x401010u);
  h.doc().View().VirtualOffsets = 0;
  EXPECT_EQ(h.doc().offsetToDisplay(0x410), 0x410u);

  PeBuilder dos;
  dos.dos(2, 0x10, 0, 0).resize(0x100);
  h.doc().SetFileName(dir.write("dos.exe", dos.bytes).c_str());
  ASSERT_EQ(h.doc().LoadFile(1), 0u);
  h.doc().View().VirtualOffsets = 1;
  // For this DOS file, 0x30 displays as 0x10, 0x20 less.
  EXPECT_EQ(h.doc().offsetToDisplay(0x30), 0x10u);  // the DOS header taken off
}

}  // namespace
}  // namespace ryx::test

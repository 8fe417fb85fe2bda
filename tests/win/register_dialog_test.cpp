// The fixed-register dialog over the MinGW checksum fixture: F11 shows and
// hides it, 127 only shows it, its edits, flag boxes and buttons go into
// the tracer's context, pressed buttons make the listing show values, the
// automatic mode links the buttons, the stack list marks ESP, and a project
// that fixes registers opens it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app_harness.h"
#include "core/document/command_ids.h"
#include "core/tracer/fix_reg_form.h"
#include "listing_helpers.h"
#include "win/ui/text_convert.h"
#include "window_capture.h"

namespace ryx::test {
namespace {

// Searches kRegisterButtons by caption. An unknown caption records a non-fatal failure and returns
// 0, so the test carries on with the first button.
int ButtonIndex(const std::string& caption) {
  for (int i = 0; i < kRegisterButtonCount; ++i)
    if (caption == kRegisterButtons[i].caption) return i;
  ADD_FAILURE() << "no button " << caption;
  return 0;
}

// The edit for table entry i has id IDC_FIXREGS_EDIT + i. An unknown name records a failure and
// returns 0.
int EditId(const std::string& name) {
  for (int i = 0; i < kRegisterEditCount; ++i)
    if (name == kRegisterEdits[i].name) return IDC_FIXREGS_EDIT + i;
  ADD_FAILURE() << "no edit " << name;
  return 0;
}

// Loads the checksum fixture with tracing from a TLS callback turned off, so the view and the
// tracer start at the entry point.
struct RegisterDialog {
  RegisterDialog() : h(dir) {
    h.start(std::string(RYX_FIXTURE_DIR) + "/trace_checksum.exe");
    TSettings entry;
    entry.Start_tracer_at_TLS_callback = 0;
    h.doc().Document().placeViewAfterLoad(entry);
    h.pump();
  }
  win::TDWin& doc() { return h.doc(); }
  TFixedRegs& regs() { return h.doc().Document().trace().regs(); }
  // Null until the first F11 creates the dialog.
  HWND dialog() { return doc().FixRegDialog() ? doc().FixRegDialog()->GetHandle() : nullptr; }
  bool shown() { return dialog() && IsWindowVisible(dialog()); }
  void Command(UINT id) {
    SendMessageW(h.frame(), WM_COMMAND, id, 0);
    h.pump();
  }
  void Open() {
    Key(h, VK_F11);
    ASSERT_TRUE(shown());
  }
  std::string Edit(const std::string& name) {
    wchar_t text[32] = L"";
    // The buffer holds 32 wide characters; longer text is cut off.
    GetDlgItemTextW(dialog(), EditId(name), text, 32);
    return win::Utf8(text);
  }
  void Type(const std::string& name, const wchar_t* text) { SetDlgItemTextW(dialog(), EditId(name), text); }
  // What a click of a control sends its dialog.
  void Click(int id) {
    // BM_CLICK makes the button send BN_CLICKED as a real click would, and the pump lets the
    // resulting updates run.
    SendDlgItemMessageW(dialog(), id, BM_CLICK, 0, 0);
    h.pump();
  }
  void ClickButton(const std::string& caption) { Click(IDC_FIXREGS_BUTTON + ButtonIndex(caption)); }
  // Reads the dialog's button state, not the tracer's masks.
  bool On(const std::string& caption) { return doc().FixRegDialog()->ButtonOn(ButtonIndex(caption)); }
  bool ListingShows(const char* mnemonic, const char* text) {
    // True when any single painted row contains both strings, in any position.
    for (const std::string& row : PaintedRows(h))
      if (row.find(mnemonic) != std::string::npos && row.find(text) != std::string::npos) return true;
    return false;
  }

  // dir is declared before h, so it is built first and the h(dir) initializer sees a constructed
  // directory.
  TempDir dir;
  AppHarness h;
};

TEST(RegisterDialog, F11ShowsTheContextAndHidesIt) {
  RegisterDialog d;
  EXPECT_EQ(d.doc().FixRegDialog(), nullptr) << "made by the first F11";
  d.Open();
  wchar_t caption[64] = L"";
  GetWindowTextW(d.dialog(), caption, 64);
  EXPECT_EQ(std::wstring(caption), L"设置固定寄存器的值...");
  char esp[16];
  // Register 4 is ESP, formatted as eight uppercase hex digits; for example 0x22FF8C becomes
  // "0022FF8C".
  std::snprintf(esp, sizeof esp, "%.8X", d.regs().reg(4));
  EXPECT_EQ(d.Edit("ESP"), esp);
  EXPECT_EQ(d.Edit("EAX"), "00000000");
  EXPECT_EQ(d.Edit("CS").size(), 4u);
  // Flag box n stands for EFLAGS bit n: box 6 is ZF, bit 0x40.
  EXPECT_EQ(IsDlgButtonChecked(d.dialog(), IDC_FIXREGS_FLAG + 6), UINT(BST_CHECKED)) << "ZF at the entry point";
  EXPECT_EQ(IsDlgButtonChecked(d.dialog(), IDC_FIXREGS_FLAG + 0), UINT(BST_UNCHECKED));

  // A step while it is shown refreshes it.
  Key(d.h, VK_F8);
  EXPECT_EQ(d.Edit("ESI"), "00402000");

  HWND dialog = d.dialog();
  Key(d.h, VK_F11);
  EXPECT_FALSE(IsWindowVisible(dialog));
  // The register changes while the dialog is hidden, so the edit can only show the new value if
  // showing refills it.
  d.regs().setReg(0, 0xABCD);
  Key(d.h, VK_F11);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(d.dialog(), dialog) << "the same dialog, shown again";
  EXPECT_EQ(d.Edit("EAX"), "0000ABCD") << "filled when shown again";
  // 127 shows it and never hides it.
  d.Command(CM_SHOWFIXEDREGISTERS);
  EXPECT_TRUE(IsWindowVisible(dialog));
  Key(d.h, VK_F11);
  d.Command(CM_SHOWFIXEDREGISTERS);
  EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST(RegisterDialog, EditsGoIntoTheContextAsUnderstood) {
  RegisterDialog d;
  d.Open();
  // Parsing stops at the first non-hex character, so "12zz" gives 0x12. A segment keeps 16 bits,
  // so "12345" gives 0x2345.
  d.Type("EAX", L"12zz");
  d.Type("FS", L"12345");
  // IDOK is what Enter sends to a dialog.
  SendMessageW(d.dialog(), WM_COMMAND, IDOK, 0);  // Enter
  d.h.pump();
  EXPECT_EQ(d.regs().reg(0), 0x12u);
  EXPECT_EQ(d.regs().segment(TFixedRegs::FS), 0x2345);
  EXPECT_EQ(d.Edit("EAX"), "00000012");
  EXPECT_EQ(d.Edit("FS"), "2345");
  EXPECT_TRUE(d.shown()) << "Enter does not close it";

  // Closing applies what was typed and only hides the window.
  d.Type("EBX", L"  c0ffee");
  HWND dialog = d.dialog();
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  d.h.pump();
  EXPECT_EQ(d.regs().reg(3), 0xC0FFEEu);
  // The window still exists after WM_CLOSE because closing only hides it.
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_FALSE(IsWindowVisible(dialog));
  Key(d.h, VK_F11);
  EXPECT_EQ(d.Edit("EBX"), "00C0FFEE");
}

TEST(RegisterDialog, FlagBoxesSetTheirBitsAtOnce) {
  RegisterDialog d;
  d.Open();
  const uint32_t before = d.regs().eflags();
  d.Click(IDC_FIXREGS_FLAG + 6);  // Z
  // ZF is set at the entry point, so clicking its box clears bit 0x40.
  EXPECT_EQ(d.regs().eflags(), before & ~0x40u);
  d.Click(IDC_FIXREGS_FLAG + 0);   // C
  d.Click(IDC_FIXREGS_FLAG + 11);  // O
  // C sets bit 0 and O sets bit 11: 0x001 | 0x800 = 0x801.
  EXPECT_EQ(d.regs().eflags(), (before & ~0x40u) | 0x801u);
}

TEST(RegisterDialog, PressedButtonsShowValuesInTheListing) {
  RegisterDialog d;
  for (int i = 0; i < 3; ++i) Key(d.h, VK_F8);
  ASSERT_EQ(d.doc().View().TracePosition, 0x40C) << "at the movzx that reads [esi]";
  d.Open();
  EXPECT_FALSE(d.ListingShows("movzx", "402000"));
  d.ClickButton("ESI");
  // ESI is register 6, so its bit in fixed32 is 1 << 6 = 0x40.
  EXPECT_EQ(d.regs().known().fixed32, 1 << 6);
  EXPECT_TRUE(d.ListingShows("movzx", "402000"));
  d.ClickButton("ESI");
  EXPECT_EQ(d.regs().known().fixed32, 0);
  EXPECT_FALSE(d.ListingShows("movzx", "402000"));

  // A trace reset clears the masks, and the dialog shows it.
  d.ClickButton("EDX");
  ASSERT_TRUE(d.On("EDX"));
  // The reset clears the masks, and the dialog's button turns off with them.
  d.Command(CM_TRACERESET);
  EXPECT_FALSE(d.On("EDX"));
  EXPECT_EQ(d.regs().known().fixed32, 0);
}

TEST(RegisterDialog, AutomaticModeLinksTheButtonPairs) {
  // Each step sets the mode, flips one button, and then checks every pressed caption plus the
  // three masks. In the first step, automatic mode turns on EAX together with AH and AL, giving
  // fixed8 0x11 (AL bit 0, AH bit 4).
  const struct {
    bool autoMode;
    const char* flipped;
    std::vector<const char*> on;
    uint8_t fixed8, fixed16, fixed32;
  } steps[] = {
      {true, "EAX", {"EAX", "AH", "AL"}, 0x11, 0x01, 0x01},
      {true, "AH", {"AL"}, 0x01, 0x00, 0x00},
      {true, "EBP", {"AL", "EBP", "BP"}, 0x01, 0x20, 0x20},
      {true, "BP", {"AL"}, 0x01, 0x00, 0x00},
      {true, "CS", {"AL", "CS"}, 0x01, 0x00, 0x00},
      {false, "ECX", {"AL", "ECX", "CS"}, 0x01, 0x02, 0x02},
      {false, "ECX", {"AL", "CS"}, 0x01, 0x00, 0x00},
      {false, "AH", {"AH", "AL", "CS"}, 0x11, 0x01, 0x00},
  };
  RegisterDialog d;
  d.Open();
  for (const auto& s : steps) {
    // The setting is read at each click, so changing it between steps switches the mode for the
    // next click.
    d.h.app().Settings().Auto_mode = s.autoMode ? 1 : 0;
    d.ClickButton(s.flipped);
    std::string on;
    // Builds the pressed captions in button-table order, separated by spaces, to compare with the
    // step's list.
    for (int i = 0; i < kRegisterButtonCount; ++i)
      if (d.doc().FixRegDialog()->ButtonOn(i)) on += std::string(on.empty() ? "" : " ") + kRegisterButtons[i].caption;
    std::string want;
    for (const char* b : s.on) want += std::string(want.empty() ? "" : " ") + b;
    EXPECT_EQ(on, want) << s.flipped;
    EXPECT_EQ(d.regs().known().fixed8, s.fixed8) << s.flipped;
    EXPECT_EQ(d.regs().known().fixed16, s.fixed16) << s.flipped;
    EXPECT_EQ(d.regs().known().fixed32, s.fixed32) << s.flipped;
  }
  // CS, pressed in the fifth step, is still on, so the segment mask is 1.
  EXPECT_EQ(d.regs().fixedSeg(), 1);
}

TEST(RegisterDialog, StackListMarksEspAndScrolls) {
  RegisterDialog d;
  d.Open();
  HWND list = GetDlgItem(d.dialog(), IDC_FIXREGS_STACK);
  HWND bar = GetDlgItem(d.dialog(), IDC_FIXREGS_STACKBAR);
  RECT client;
  GetClientRect(list, &client);
  // Ten rows of 12 pixels each make the 120-pixel client height.
  EXPECT_EQ(client.bottom, 120) << "ten rows of 12 pixels";
  const uint32_t espBlue = 0xDCE8FF, white = 0xFFFFFF;
  // Samples two pixels in from the right edge, one below the top of the row, to read that row's
  // background.
  auto rowColour = [&](int row) { return CaptureClient(list).at(client.right - 2, row * 12 + 1); };
  EXPECT_EQ(rowColour(0), espBlue);
  EXPECT_EQ(rowColour(1), white);
  // With ESP on the top row the scroll position is 1; the range runs from 0 to 2, as SB_BOTTOM
  // shows.
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1);

  SendMessageW(d.dialog(), WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(rowColour(0), white);
  EXPECT_EQ(rowColour(1), espBlue);
  SendMessageW(d.dialog(), WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
  SendMessageW(d.dialog(), WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 2);

  // A new ESP brings the list back to the top of the stack.
  char esp[16];
  // Lowers ESP by 0x100; once Enter applies it, the list returns to position 1 with ESP on the top
  // row.
  std::snprintf(esp, sizeof esp, "%.8X", d.regs().reg(4) - 0x100);
  d.Type("ESP", win::Wide(esp).c_str());
  SendMessageW(d.dialog(), WM_COMMAND, IDOK, 0);
  d.h.pump();
  EXPECT_EQ(rowColour(0), espBlue);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1);
}

TEST(RegisterDialog, AProjectThatFixesRegistersOpensIt) {
  RegisterDialog d;
  ASSERT_TRUE(d.h.waitForScan()) << "no project is saved while the scan runs";
  // The mask is set directly before saving and cleared afterwards, so only loading the project can
  // turn ESI back on.
  d.regs().known().fixed32 = 1 << 6;
  const std::string project = d.dir.file("checksum.ryx");
  d.h.prompts.fileAnswer = {true, project};
  d.Command(CM_SAVEPROJECTAS);
  d.regs().known().fixed32 = 0;
  ASSERT_EQ(d.doc().FixRegDialog(), nullptr);
  d.Command(CM_LOADPROJECT);
  // Polls for up to 500 × 10 ms, about five seconds, for the dialog to appear.
  for (int i = 0; i < 500 && !d.shown(); ++i) {
    d.h.pump();
    Sleep(10);
  }
  ASSERT_TRUE(d.shown());
  EXPECT_TRUE(d.On("ESI"));
  EXPECT_EQ(d.regs().known().fixed32, 1 << 6);
}

}  // namespace
}  // namespace ryx::test

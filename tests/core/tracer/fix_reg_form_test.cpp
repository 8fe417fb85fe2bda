/*
 * Tests the register-fixing form against TFixedRegs: the hex reader for edit texts, button flips
 * that pull partner buttons along, the mapping between pressed buttons and the fixed-register
 * masks, the edit and flag fields, and the stack list shown beside them. Most tests follow one
 * order. showValues copies a TFixedRegs into the form's buttons, edits, flags and stack list. The
 * test then changes those fields, and applyValues or applyFlags writes them back. Buttons and
 * edits are found by caption in the kRegisterButtons and kRegisterEdits tables, so cases name
 * registers instead of indexes.
 */
#include "core/tracer/fix_reg_form.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "flat_target.h"

namespace ryx {
namespace {

using test::TFlatTarget;

// Linear search of kRegisterButtons by caption; an unknown caption adds a non-fatal failure naming
// it and returns -1.
int buttonNamed(const std::string& caption) {
  for (int i = 0; i < kRegisterButtonCount; ++i)
    if (caption == kRegisterButtons[i].caption) return i;
  ADD_FAILURE() << "no button " << caption;
  return -1;
}

// Same search over kRegisterEdits by name, with the same failure on an unknown name.
int editNamed(const std::string& name) {
  for (int i = 0; i < kRegisterEditCount; ++i)
    if (name == kRegisterEdits[i].name) return i;
  ADD_FAILURE() << "no edit " << name;
  return -1;
}

// Joins the captions of pressed buttons with single spaces, in kRegisterButtons order, and gives
// an empty string when none is pressed; the expected strings in the cases must follow that order.
std::string onButtons(const TFixRegForm& form) {
  std::string on;
  for (int i = 0; i < kRegisterButtonCount; ++i)
    if (form.buttons[i]) on += std::string(on.empty() ? "" : " ") + kRegisterButtons[i].caption;
  return on;
}

TEST(FixRegForm, EditTextsAsTheyAreUnderstood) {
  // Leading blanks and tabs are skipped, and hex digits of either case are read up to the first
  // other character. Only the first nine characters are looked at: "0000000123" is read as
  // "000000012" = 0x12, and " 123456789" as " 12345678". Values past 32 bits stay at 0xFFFFFFFF,
  // as "123456789" and "fffffffff" show, while "000000012" fits because its leading zeros add
  // nothing.
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"12zz", 0x12},           {"", 0},
      {"zz", 0},                {"0x10", 0},  // the x ends the number
      {"-5", 0},                {"  1a", 0x1A},
      {"\t ff", 0xFF},          {"1 2", 1},
      {"abcDEF", 0xABCDEF},     {"FFFFFFFF", 0xFFFFFFFF},
      {"123456789", 0xFFFFFFFF}, {"000000012", 0x12},
      {"0000000123", 0x12},     {" 123456789", 0x12345678},  // nine characters count, blanks too
      {"fffffffff", 0xFFFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(readRegisterText(c.text), c.value) << '"' << c.text << '"';
}

// A flip from a set of pressed buttons, with and without the automatic mode.
TEST(FixRegForm, FlippedButtonsPullTheirPartners) {
  // In automatic mode, turning a 32-bit button on also presses its parts (EAX brings AH and AL,
  // ESP brings SP). Turning a part off releases its 32-bit button too, and turning the 32-bit
  // button off leaves the parts alone. Without automatic mode only the flipped button changes. The
  // empty before-lists show that a new form starts with every button released.
  const struct {
    bool autoMode;
    std::initializer_list<const char*> before;
    const char* flipped;
    const char* after;
  } cases[] = {
      {true, {}, "EAX", "EAX AH AL"},
      {true, {"EAX", "AH", "AL"}, "AH", "AL"},
      {true, {"EAX", "AH", "AL"}, "AL", "AH"},
      {true, {"AL"}, "AH", "AH AL"},  // both halves do not turn EAX on
      {true, {"AH", "AL"}, "EAX", "EAX AH AL"},
      {true, {"EAX", "AH", "AL"}, "EAX", "AH AL"},  // EAX off leaves its halves
      {true, {}, "EDX", "EDX DH DL"},
      {true, {}, "EBX", "EBX BH BL"},
      {true, {}, "ESP", "ESP SP"},
      {true, {"ESP", "SP"}, "SP", ""},
      {true, {"EDI", "DI"}, "DI", ""},
      {true, {"EBP", "BP"}, "EBP", "BP"},
      {true, {}, "SI", "SI"},
      {true, {}, "CS", "CS"},  // segment buttons stand alone
      {true, {"ES", "SS"}, "SS", "ES"},
      {false, {}, "EAX", "EAX"},
      {false, {"EAX", "AH", "AL"}, "AH", "EAX AL"},
      {false, {"ESI", "SI"}, "SI", "ESI"},
  };
  for (const auto& c : cases) {
    TFixRegForm form;
    // Each case starts from a fresh form, so presses from earlier cases cannot leak in.
    for (const char* b : c.before) form.buttons[buttonNamed(b)] = true;
    form.flip(buttonNamed(c.flipped), c.autoMode);
    EXPECT_EQ(onButtons(form), c.after) << (c.autoMode ? "auto " : "") << c.flipped;
  }
}

TEST(FixRegForm, ButtonsMakeTheMasks) {
  // fixed8 keeps AL, CL, DL and BL in bits 0 to 3 and AH, CH, DH and BH in bits 4 to 7. fixed16
  // and fixed32 give one bit per register in the order AX/EAX, CX, DX, BX, with SP, BP, SI and DI
  // in bits 4 to 7 (DI is bit 7). In fixedSeg, DS is bit 1, SS bit 3 and GS bit 5, and the six
  // segment buttons together make 0x3F. The AX bit is set by EAX or by both AH and AL.
  const struct {
    std::initializer_list<const char*> on;
    uint8_t fixed8, fixed16, fixed32, fixedSeg;
  } cases[] = {
      {{"EAX", "AH", "AL"}, 0x11, 0x01, 0x01, 0},
      {{"AL"}, 0x01, 0, 0, 0},
      {{"AH", "AL"}, 0x11, 0x01, 0, 0},  // AX from both halves
      {{"EAX"}, 0, 0x01, 0x01, 0},       // AX from EAX
      {{"CH", "CL"}, 0x22, 0x02, 0, 0},
      {{"DH", "DL"}, 0x44, 0x04, 0, 0},
      {{"BH", "BL"}, 0x88, 0x08, 0, 0},
      {{"EBX"}, 0, 0x08, 0x08, 0},
      {{"ESP", "SP", "EBP", "BP", "ESI", "SI", "EDI", "DI"}, 0, 0xF0, 0xF0, 0},
      {{"DI"}, 0, 0x80, 0, 0},
      {{"CS", "DS", "ES", "SS", "FS", "GS"}, 0, 0, 0, 0x3F},
      {{"SS"}, 0, 0, 0, 0x08},
  };
  for (const auto& c : cases) {
    TFixedRegs regs;
    regs.known().fixed16 = 0x0F;  // bits without a button are derived, not kept
    // Bit 6 of fixedSeg has no button, and every case expects it cleared, just as the preset
    // fixed16 is replaced, so applyValues writes each mask whole instead of merging.
    regs.setFixedSeg(0x40);
    TFixRegForm form;
    // showValues runs first so the edits hold the context's own register values; applyValues then
    // writes them back unchanged and only the buttons differ.
    form.showValues(regs);
    for (int i = 0; i < kRegisterButtonCount; ++i) form.buttons[i] = false;
    for (const char* b : c.on) form.buttons[buttonNamed(b)] = true;
    form.applyValues(regs);
    const std::string label = onButtons(form);
    EXPECT_EQ(regs.known().fixed8, c.fixed8) << label;
    EXPECT_EQ(regs.known().fixed16, c.fixed16) << label;
    EXPECT_EQ(regs.known().fixed32, c.fixed32) << label;
    EXPECT_EQ(regs.fixedSeg(), c.fixedSeg) << label;
  }
}

// After the EAX flip the masks hold EAX, AH, AL and the derived AX. Flipping AH off in automatic
// mode also releases EAX and leaves AL alone: fixed8 becomes 0x01 and both wider masks become 0.
TEST(FixRegForm, EaxInAutomaticModeFixesEaxAxAlAndAh) {
  TFixedRegs regs;
  TFixRegForm form;
  form.showValues(regs);
  form.flip(buttonNamed("EAX"), true);
  form.applyValues(regs);
  EXPECT_EQ(regs.known().fixed32, 0x01);
  EXPECT_EQ(regs.known().fixed8, 0x11);
  EXPECT_EQ(regs.known().fixed16, 0x01);
  form.flip(buttonNamed("AH"), true);
  form.applyValues(regs);
  EXPECT_EQ(regs.known().fixed32, 0);
  EXPECT_EQ(regs.known().fixed16, 0) << "AX needs both halves";
  EXPECT_EQ(regs.known().fixed8, 0x01);
}

TEST(FixRegForm, ShowsTheContext) {
  TFlatTarget target;
  TFixedRegs regs;
  regs.initEntryPoint(target);
  // Register index r gets 0x11111111 * (r + 1) and EAX is then overwritten with 0x1A, so the
  // expected edits show the index order EAX, ECX, EDX, EBX, ESP, EBP, ESI, EDI.
  for (uint32_t r = 0; r < 8; ++r) regs.setReg(r, 0x11111111u * (r + 1));
  regs.setReg(0, 0x1A);
  regs.setSegment(TFixedRegs::CS, 0x1B);
  regs.setSegment(TFixedRegs::GS, 0xBEEF);
  regs.known().fixed8 = 0x80;    // BH
  regs.known().fixed16 = 0x20;   // BP
  regs.known().fixed32 = 0x04;   // EDX
  regs.setFixedSeg(0x22);        // DS, GS
  regs.setEflags(0x202 | 0x800 | 0x40 | 0x1 | 0x100);  // OF, ZF, CF and TF
  TFixRegForm form;
  form.showValues(regs);
  // Mask bits come back as pressed buttons: BH from fixed8 0x80, BP from fixed16 0x20, EDX from
  // fixed32 0x04, and DS and GS from fixedSeg 0x22.
  EXPECT_EQ(onButtons(form), "BH EDX BP DS GS");
  const struct {
    const char* edit;
    const char* text;
  } edits[] = {{"EAX", "0000001A"}, {"EBX", "44444444"}, {"ECX", "22222222"}, {"EDX", "33333333"},
               {"EDI", "88888888"}, {"ESI", "77777777"}, {"ESP", "55555555"}, {"EBP", "66666666"},
               {"CS", "001B"},      {"DS", "0000"},      {"GS", "BEEF"}};
  // Registers appear as eight upper-case, zero-padded hex digits and segments as four.
  for (const auto& e : edits) EXPECT_EQ(form.edits[editNamed(e.edit)], e.text) << e.edit;
  // Of EFLAGS 0xB43 only OF 0x800, ZF 0x40 and CF 0x1 reach the boxes; IF, TF and bit 1 stay out.
  EXPECT_EQ(form.flags, 0x841u) << "the boxes' flags only";
}

TEST(FixRegForm, AppliedEditsShowTheNumbersAsUnderstood) {
  TFlatTarget target;
  TFixedRegs regs;
  regs.initEntryPoint(target);
  TFixRegForm form;
  form.showValues(regs);
  // Each edit goes through readRegisterText: "12zz" gives 0x12, an empty edit gives 0, "123456789"
  // stays at 0xFFFFFFFF, and "12345" gives 0x12345, of which the FS segment keeps 0x2345.
  form.edits[editNamed("EAX")] = "12zz";
  form.edits[editNamed("EDI")] = "";
  form.edits[editNamed("ESI")] = "123456789";
  form.edits[editNamed("FS")] = "12345";
  form.edits[editNamed("SS")] = "  2b";
  form.applyValues(regs);
  EXPECT_EQ(regs.reg(0), 0x12u);
  EXPECT_EQ(regs.reg(7), 0u);
  EXPECT_EQ(regs.reg(6), 0xFFFFFFFFu);
  EXPECT_EQ(regs.segment(TFixedRegs::FS), 0x2345) << "segments keep the low 16 bits";
  EXPECT_EQ(regs.segment(TFixedRegs::SS), 0x2B);
  // applyValues also rewrites each edit in its fixed width, so the field shows the value as it was
  // read rather than as it was typed.
  EXPECT_EQ(form.edits[editNamed("EAX")], "00000012");
  EXPECT_EQ(form.edits[editNamed("EDI")], "00000000");
  EXPECT_EQ(form.edits[editNamed("ESI")], "FFFFFFFF");
  EXPECT_EQ(form.edits[editNamed("FS")], "2345");
  EXPECT_EQ(form.edits[editNamed("SS")], "002B");
}

TEST(FixRegForm, TheZBoxDecidesTheNextConditionalJump) {
  TFlatTarget target;
  TFixedRegs regs;
  regs.initEntryPoint(target);
  const uint32_t code = TFlatTarget::kBase + TFlatTarget::kCode;
  target.setCode(regs, {0x74, 0x10});  // jz +10h
  TFixRegForm form;
  form.showValues(regs);
  ASSERT_TRUE(form.flags & 0x40) << "a thread starts with ZF set";
  // With the ZF box cleared and only the flags applied, jz +10h falls through to code + 2. Setting
  // ZF and CF again makes it land at code + 2 + 0x10 = code + 0x12.
  form.flags &= ~0x40u;
  form.applyFlags(regs);
  ASSERT_EQ(target.step(regs), kTraceOk);
  EXPECT_EQ(regs.eip, code + 2);

  regs.eip = code;
  form.flags |= 0x40 | 0x1;
  form.applyFlags(regs);
  EXPECT_EQ(regs.eflags() & 0x41, 0x41u);
  ASSERT_EQ(target.step(regs), kTraceOk);
  EXPECT_EQ(regs.eip, code + 0x12);
}

// The seven box bits are CF, PF, AF, ZF, SF, DF and OF, together 0xCD5. applyFlags sets or clears
// exactly those: all-ones boxes give 0x302 | 0xCD5 = 0xFD7, and empty boxes give back 0x302 with
// TF and IF untouched.
TEST(FixRegForm, BoxesLeaveTheOtherFlagBitsAlone) {
  TFixedRegs regs;
  regs.setEflags(0x302);  // TF and IF set
  TFixRegForm form;
  form.flags = 0xFFFFFFFF;
  form.applyFlags(regs);
  EXPECT_EQ(regs.eflags(), 0x302u | 0xCD5u);
  form.flags = 0;
  form.applyFlags(regs);
  EXPECT_EQ(regs.eflags(), 0x302u);
}

// The first row sits at ESP and is marked top. After push eax, ESP is 4 lower and the list follows
// it: row 0 holds the pushed 0xCAFEF00D, and row 1 holds the old ESP and is no longer top.
TEST(FixRegForm, StackListFollowsEspAfterAStep) {
  TFlatTarget target;
  TFixedRegs regs;
  regs.initEntryPoint(target);
  TFixRegForm form;
  form.showValues(regs);
  const uint32_t esp = regs.reg(4);
  TStackList::Row first = form.stack.row(regs, 0);
  EXPECT_EQ(first.address, esp);
  EXPECT_TRUE(first.top);

  regs.setReg(0, 0xCAFEF00D);
  target.setCode(regs, {0x50});  // push eax
  ASSERT_EQ(target.step(regs), kTraceOk);
  form.showValues(regs);
  first = form.stack.row(regs, 0);
  EXPECT_EQ(first.address, esp - 4);
  EXPECT_EQ(first.value, 0xCAFEF00Du);
  EXPECT_TRUE(first.top);
  const TStackList::Row second = form.stack.row(regs, 1);
  EXPECT_EQ(second.address, esp);
  EXPECT_FALSE(second.top);

  // Scrolled away, a refresh with the same ESP keeps the place; a new ESP
  // brings the list back to it.
  form.stack.scroll(TStackList::Scroll::PageDown);
  // PageDown moves 12 bytes, so from esp - 4 row 0 is at esp + 8; showValues with the same ESP
  // keeps that place.
  form.showValues(regs);
  EXPECT_EQ(form.stack.row(regs, 0).address, esp + 8);
  EXPECT_FALSE(form.stack.row(regs, 0).top);
  // An edited ESP of 0x803100, which is kStackBase + 0x100, changes ESP on applyValues, and that
  // brings row 0 back to it.
  form.edits[editNamed("ESP")] = "00803100";
  form.applyValues(regs);
  EXPECT_EQ(form.stack.row(regs, 0).address, 0x803100u);
  EXPECT_TRUE(form.stack.row(regs, 0).top);
}

TEST(FixRegForm, StackRowText) {
  EXPECT_EQ((TStackList::Row{0x803FF0, 0x1A, false}.addressText()), "00803FF0:");
  EXPECT_EQ((TStackList::Row{0x803FF0, 0x1A, false}.valueText()), "0000001A");
}

// Lines move 4 bytes and pages 12, clamped to 0 and kLastOffset. The scroll bar has three
// positions: 0 at offset 0, 2 at kLastOffset and 1 anywhere between. A Thumb request maps thumb 0,
// 1 and 2 to offset 0, kLastOffset / 2 and kLastOffset.
TEST(FixRegForm, StackListScrollsInsideTheWindow) {
  const uint32_t last = TStackList::kLastOffset;
  const struct {
    uint32_t from;
    TStackList::Scroll request;
    uint32_t thumb;
    uint32_t offset, position;
  } cases[] = {
      {100, TStackList::Scroll::LineUp, 0, 96, 1},
      {100, TStackList::Scroll::LineDown, 0, 104, 1},
      {100, TStackList::Scroll::PageUp, 0, 88, 1},
      {100, TStackList::Scroll::PageDown, 0, 112, 1},
      {0, TStackList::Scroll::LineUp, 0, 0, 0},
      {8, TStackList::Scroll::PageUp, 0, 0, 0},
      {last, TStackList::Scroll::LineDown, 0, last, 2},
      {last - 4, TStackList::Scroll::PageDown, 0, last, 2},
      {last, TStackList::Scroll::LineUp, 0, last - 4, 1},
      {500, TStackList::Scroll::Top, 0, 0, 0},
      {500, TStackList::Scroll::Bottom, 0, last, 2},
      {500, TStackList::Scroll::Thumb, 0, 0, 0},
      {500, TStackList::Scroll::Thumb, 1, last / 2, 1},
      {500, TStackList::Scroll::Thumb, 2, last, 2},
  };
  for (const auto& c : cases) {
    TStackList list;
    list.showOffset(c.from);
    list.scroll(c.request, c.thumb);
    EXPECT_EQ(list.offset(), c.offset) << c.from << " request " << int(c.request);
    EXPECT_EQ(list.scrollBarPosition(), c.position) << c.from << " request " << int(c.request);
  }
}

// ESP at or above the window's end, kStackBase + 0x4000, shows the last page, and ESP below
// kStackBase shows offset 0. The top row is the one whose address equals ESP. Because kStackBase +
// 0x3FFC is row 3 and kStackBase + 0x4000 is row 4, the last page begins 16 bytes below the
// window's end.
TEST(FixRegForm, EspOutsideTheWindowShowsItsNearerEnd) {
  TFixedRegs regs;
  regs.stackBase = TFlatTarget::kStackBase;
  const struct {
    uint32_t esp;
    uint32_t offset;
    int topRow;  // -1: no row is ESP's
  } cases[] = {
      {TFlatTarget::kStackBase + 0x4000, TStackList::kLastOffset, 4},  // an empty stack: the row past it
      {TFlatTarget::kStackBase + 0x3FFC, TStackList::kLastOffset, 3},
      {TFlatTarget::kStackBase + 0x10000, TStackList::kLastOffset, -1},
      {TFlatTarget::kStackBase - 4, 0, -1},
      {0, 0, -1},
      {TFlatTarget::kStackBase, 0, 0},
  };
  for (const auto& c : cases) {
    regs.setReg(4, c.esp);
    TFixRegForm form;
    form.showValues(regs);
    EXPECT_EQ(form.stack.offset(), c.offset) << std::hex << c.esp;
    int top = -1;
    for (uint32_t i = 0; i < TStackList::kRows; ++i)
      if (form.stack.row(regs, i).top) top = int(i);
    EXPECT_EQ(top, c.topRow) << std::hex << c.esp;
    // Rows past the buffer read as 0.
    if (c.offset == TStackList::kLastOffset) {
      EXPECT_EQ(form.stack.row(regs, TStackList::kRows - 1).value, 0u);
    }
  }
}

}  // namespace
}  // namespace ryx

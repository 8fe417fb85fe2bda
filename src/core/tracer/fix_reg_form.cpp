/*
 * Holds the fixed-register dialog's state without its window. The tables tie each button to a mask
 * bit and to the 32-bit button of its group, each edit to a general or segment register, and each
 * flag box to an EFLAGS bit. showValues fills the buttons, edits, flags and stack list from a
 * TFixedRegs. applyValues writes the masks and edited registers back, then refreshes the edits and
 * the stack list, while applyFlags writes the flag boxes on its own. TStackList keeps a byte
 * offset into the stack window and reads its rows through TFixedRegs::readStack.
 */
#include "core/tracer/fix_reg_form.h"

#include <algorithm>

#include "core/util/hex_digits.h"

namespace ryx {
namespace {

using S = TFixedRegs::Segment;
// Short aliases keep the button table readable; G marks segment buttons, whose bits go to the
// separate segment mask instead of a known-register mask.
constexpr TFixedMask B = TFixedMask::Byte, W = TFixedMask::Word, D = TFixedMask::Dword, G = TFixedMask::Segment;

// The formatted text is cut to the length formatHex reports; callers ask for 4 or 8 digits, which
// fit the 8-byte buffer.
std::string hexText(uint32_t value, int digits) {
  char out[8];
  return std::string(out, size_t(formatHex(value, digits, out)));
}

// The mask a button of this kind sets a bit in; segment buttons get the caller's fixedSeg, which
// applyValues stores with setFixedSeg once all buttons are read.
uint8_t& maskOf(TKnownRegs& known, uint8_t& fixedSeg, TFixedMask mask) {
  switch (mask) {
    case TFixedMask::Byte: return known.fixed8;
    case TFixedMask::Word: return known.fixed16;
    case TFixedMask::Dword: return known.fixed32;
    case TFixedMask::Segment: break;
  }
  return fixedSeg;
}

// Read-only twin of maskOf, except that the segment mask comes straight from the context.
uint8_t maskValue(const TFixedRegs& regs, TFixedMask mask) {
  switch (mask) {
    case TFixedMask::Byte: return regs.known().fixed8;
    case TFixedMask::Word: return regs.known().fixed16;
    case TFixedMask::Dword: return regs.known().fixed32;
    case TFixedMask::Segment: break;
  }
  return regs.fixedSeg();
}

}  // namespace

// Each entry holds caption, mask, bit and the index of its group's 32-bit button. The bit follows
// the register number: EAX is 0, so AH is byte bit 4 (0 + 4) and AL bit 0, while EBX is 3, so BH
// is 7 and BL 3. The wide index is where the group starts, e.g. 3 for EBX's triple and 14 for
// ESI's pair.
const TRegisterButton kRegisterButtons[kRegisterButtonCount] = {
    {"EAX", D, 0, 0},  {"AH", B, 4, 0},   {"AL", B, 0, 0},   {"EBX", D, 3, 3},  {"BH", B, 7, 3},
    {"BL", B, 3, 3},   {"ECX", D, 1, 6},  {"CH", B, 5, 6},   {"CL", B, 1, 6},   {"EDX", D, 2, 9},
    {"DH", B, 6, 9},   {"DL", B, 2, 9},   {"EDI", D, 7, 12}, {"DI", W, 7, 12},  {"ESI", D, 6, 14},
    {"SI", W, 6, 14},  {"ESP", D, 4, 16}, {"SP", W, 4, 16},  {"EBP", D, 5, 18}, {"BP", W, 5, 18},
    {"CS", G, 0, -1},  {"DS", G, 1, -1},  {"ES", G, 2, -1},  {"SS", G, 3, -1},  {"FS", G, 4, -1},
    {"GS", G, 5, -1},
};

// The meaning of index depends on segment: a register number for reg/setReg, or a Segment value
// for segment/setSegment.
const TRegisterEdit kRegisterEdits[kRegisterEditCount] = {
    {"EAX", false, 0},   {"EBX", false, 3},   {"ECX", false, 1},   {"EDX", false, 2},  {"EDI", false, 7},
    {"ESI", false, 6},   {"ESP", false, 4},   {"EBP", false, 5},   {"CS", true, S::CS}, {"DS", true, S::DS},
    {"ES", true, S::ES}, {"SS", true, S::SS}, {"FS", true, S::FS}, {"GS", true, S::GS},
};

// The bits are EFLAGS positions: O 11, D 10, S 7, Z 6, A 4, P 2, C 0.
const TFlagBox kFlagBoxes[kFlagBoxCount] = {{"O", 11}, {"D", 10}, {"S", 7}, {"Z", 6},
                                            {"A", 4},  {"P", 2},  {"C", 0}};

namespace {

// The EFLAGS bits the seven boxes show.
uint32_t flagBits() {
  // With the table above the result is 0xCD5, bits 0, 2, 4, 6, 7, 10 and 11.
  uint32_t bits = 0;
  for (const TFlagBox& box : kFlagBoxes) bits |= 1u << box.bit;
  return bits;
}

}  // namespace

// Only the first nine characters count, blanks included. Examples: "  1A2B" gives 0x1A2B,
// "123456789" builds 0x123456789 and is clamped to 0xFFFFFFFF, and "xyz" gives 0.
uint32_t readRegisterText(const std::string& text) {
  const std::string head = text.substr(0, 9);
  size_t i = 0;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t')) ++i;
  uint64_t value = 0;
  for (; i < head.size() && hexDigitValue(head[i]) >= 0; ++i) value = value << 4 | uint64_t(hexDigitValue(head[i]));
  // Nine digits at most: the value still fits 64 bits.
  return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(value);
}

std::string TStackList::Row::addressText() const { return hexText(address, 8) + ":"; }
std::string TStackList::Row::valueText() const { return hexText(value, 8); }

// Every position change passes through here; the signed 64-bit argument lets callers step below
// zero, and the clamp keeps the offset within 0...kLastOffset.
void TStackList::moveTo(int64_t offset) { offset_ = uint32_t(std::clamp<int64_t>(offset, 0, kLastOffset)); }

// The remembered offset lets row() mark ESP's row; an offset past the window clamps to
// kLastOffset.
void TStackList::showOffset(uint32_t espOffset) {
  espOffset_ = espOffset;
  // An ESP below the window gives a wrapped, "negative" offset.
  moveTo(int32_t(espOffset) < 0 ? 0 : int64_t(espOffset));
}

// Line steps are one dword and page steps three. Thumb maps position 0 to the top, 1 to
// kLastOffset / 2 (8184), and any other value to kLastOffset.
void TStackList::scroll(Scroll request, uint32_t thumbPosition) {
  switch (request) {
    case Scroll::LineUp: return moveTo(int64_t(offset_) - 4);
    case Scroll::LineDown: return moveTo(int64_t(offset_) + 4);
    case Scroll::PageUp: return moveTo(int64_t(offset_) - 12);
    case Scroll::PageDown: return moveTo(int64_t(offset_) + 12);
    case Scroll::Top: return moveTo(0);
    case Scroll::Bottom: return moveTo(kLastOffset);
    case Scroll::Thumb:
      return moveTo(thumbPosition == 0 ? 0 : thumbPosition == 1 ? kLastOffset / 2 : kLastOffset);
  }
}

// Inverse of the Thumb mapping: any offset strictly between the ends reports the middle position.
uint32_t TStackList::scrollBarPosition() const { return offset_ == 0 ? 0 : offset_ >= kLastOffset ? 2 : 1; }

// Row i covers the dword at offset_ + 4 * i; e.g. offset_ 8 and i 2 read offset 16 at stackBase +
// 16. espOffset_ starts at 0xFFFFFFFF, so no row is marked before showOffset.
TStackList::Row TStackList::row(const TFixedRegs& regs, uint32_t i) const {
  const uint32_t o = offset_ + 4 * i;
  return Row{regs.stackBase + o, regs.readStack(o), o == espOffset_};
}

// Segments show 4 hex digits and general registers 8.
void TFixRegForm::showEdits(const TFixedRegs& regs) {
  for (int i = 0; i < kRegisterEditCount; ++i) {
    const TRegisterEdit& e = kRegisterEdits[i];
    edits[i] = e.segment ? hexText(regs.segment(S(e.index)), 4) : hexText(regs.reg(e.index), 8);
  }
}

// lastEsp_ starts at 0xFFFFFFFF, so the first call moves the list unless ESP holds exactly that.
// After that the list stays where the user scrolled it until ESP changes.
void TFixRegForm::followEsp(const TFixedRegs& regs) {
  const uint32_t esp = regs.reg(4);
  if (esp == lastEsp_) return;
  lastEsp_ = esp;
  stack.showOffset(esp - regs.stackBase);
}

// Each button shows one bit of its mask; e.g. BH is on when fixed8 has bit 7 set.
void TFixRegForm::showValues(const TFixedRegs& regs) {
  for (int i = 0; i < kRegisterButtonCount; ++i)
    buttons[i] = maskValue(regs, kRegisterButtons[i].mask) >> kRegisterButtons[i].bit & 1;
  showEdits(regs);
  flags = regs.eflags() & flagBits();
  followEsp(regs);
}

// All three masks and the segment mask are rebuilt from the buttons alone, so a button that is off
// clears its bit.
void TFixRegForm::applyValues(TFixedRegs& regs) {
  TKnownRegs& known = regs.known();
  uint8_t fixedSeg = 0;
  // Example for the loop below: with AH and AL on, fixed8 has bits 4 and 0, so fixed16 gets bit 0
  // (AX).
  known.fixed8 = known.fixed16 = known.fixed32 = 0;
  for (int i = 0; i < kRegisterButtonCount; ++i)
    if (buttons[i]) maskOf(known, fixedSeg, kRegisterButtons[i].mask) |= uint8_t(1 << kRegisterButtons[i].bit);
  // AX, CX, DX and BX have no button: fixed with their 32-bit register or
  // with both of their byte halves.
  for (uint32_t r = 0; r < 4; ++r)
    if ((known.fixed32 >> r & 1) || ((known.fixed8 >> r & 1) && (known.fixed8 >> (r + 4) & 1)))
      known.fixed16 |= uint8_t(1 << r);
  regs.setFixedSeg(fixedSeg);

  // Unparsable text becomes 0, and segment values are cut to 16 bits, so "12345" stores 0x2345.
  for (int i = 0; i < kRegisterEditCount; ++i) {
    const TRegisterEdit& e = kRegisterEdits[i];
    const uint32_t value = readRegisterText(edits[i]);
    if (e.segment)
      regs.setSegment(S(e.index), uint16_t(value));
    else
      regs.setReg(e.index, value);
  }
  // Rewriting the edits shows what was actually stored, such as clamped or truncated values;
  // followEsp then moves the list only if ESP was edited.
  showEdits(regs);
  followEsp(regs);
}

// Only the bits flagBits covers change; every other EFLAGS bit, bit 1 and the trap flag included,
// keeps its value.
void TFixRegForm::applyFlags(TFixedRegs& regs) const {
  const uint32_t bits = flagBits();
  regs.setEflags((regs.eflags() & ~bits) | (flags & bits));
}

// In automatic mode, turning a 32-bit button on turns on each following button with the same wide
// index; e.g. ECX (6) turns CH (7) and CL (8) on. Turning CH off turns ECX off. Segment buttons,
// and the other two directions, change only the flipped button.
void TFixRegForm::flip(int button, bool autoMode) {
  if (button < 0 || button >= kRegisterButtonCount) return;
  const bool on = buttons[button] = !buttons[button];
  const int wide = kRegisterButtons[button].wide;
  if (!autoMode || wide < 0) return;
  if (button == wide && on) {
    for (int i = wide; i < kRegisterButtonCount && kRegisterButtons[i].wide == wide; ++i) buttons[i] = true;
  } else if (button != wide && !on) {
    buttons[wide] = false;
  }
}

}  // namespace ryx

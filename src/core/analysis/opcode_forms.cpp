#include "core/analysis/opcode_forms.h"

#include "core/analysis/code_phase.h"
#include "core/analysis/id_operands.h"

namespace ryx {
namespace {

// The bytes the decoder reads as prefixes (segment, size, lock, repeat).
constexpr bool isPrefix(uint8_t b) {
  return b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65 || b == 0x66 || b == 0x67 ||
         b == 0xF0 || b == 0xF2 || b == 0xF3;
}

// One-byte opcodes that take no ModRM byte and whose immediates have a fixed
// size without prefixes (not aam/aad, which decode only with one byte after).
constexpr bool withoutModRM(uint8_t b) {
  const uint8_t low = b & 7;
  if (b < 0x40) return b != 0x0F && !isPrefix(b) && low >= 4;
  if (b < 0x60) return true;
  if (b < 0x80) return b == 0x60 || b == 0x61 || b == 0x68 || b == 0x6A || b >= 0x6C;
  if (b < 0x90) return false;
  if (b < 0xC0) return b != 0x9B;
  if (b < 0xD0) return b == 0xC2 || b == 0xC3 || b >= 0xC8;
  if (b < 0xE0) return b == 0xD7;
  if (b < 0xF0) return true;
  return b == 0xF4 || b == 0xF5 || (b >= 0xF8 && b <= 0xFD);
}

struct OpcodeClasses {
  bool noModRM[256] = {};
  constexpr OpcodeClasses() {
    for (int b = 0; b < 256; ++b) noModRM[b] = withoutModRM(uint8_t(b));
  }
};
constexpr OpcodeClasses kClasses;

TOpcodeForm learn(const uint8_t* p) {
  TInstruction insn;
  decodeInstruction(p, p, 0, false, insn);
  return TOpcodeForm(insn);
}

}  // namespace

TOpcodeForm::TOpcodeForm(const TInstruction& insn)
    : bits_(uint8_t(insn.length | (isCodeReference(insn) ? kReference : 0) |
                    (mayHoldIdOperands(insn) ? kMayHoldIds : 0))) {}

uint32_t TOpcodeForms::key(const uint8_t* opcode, bool twoByte) {
  const uint8_t modrm = opcode[1];
  const bool sibDisplacement = (modrm & 0xC7) == 0x04 && (opcode[2] & 7) == 5;
  const uint32_t slot = sibDisplacement ? 256 + (modrm >> 3 & 7) : modrm;
  return ((twoByte ? 256 : 0) + opcode[0]) * kSlots + slot;
}

TOpcodeForm TOpcodeForms::formAt(const uint8_t* p) {
  if (kClasses.noModRM[p[0]]) {
    TOpcodeForm& known = byOpcode_[p[0]];
    if (!known.known()) known = learn(p);
    return known;
  }
  if (isPrefix(p[0])) return TOpcodeForm();
  const bool twoByte = p[0] == 0x0F;
  TOpcodeForm& known = forms_[key(twoByte ? p + 1 : p, twoByte)];
  if (!known.known()) known = learn(p);
  return known;
}

uint32_t TOpcodeForms::lengthAt(const uint8_t* p) {
  const TOpcodeForm form = formAt(p);
  if (form.known()) return form.length();
  TInstruction insn;
  return decodeInstruction(p, p, 0, false, insn, &prefixRun_);
}

}  // namespace ryx

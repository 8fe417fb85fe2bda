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

}  // namespace

constexpr TOpcodeForms::Rows::Rows() {
  for (int b = 0; b < 256; ++b)
    row[b] = isPrefix(uint8_t(b))         ? Row::kPrefix
             : withoutModRM(uint8_t(b)) ? Row::kWithoutModRM
             : b == 0x0F                ? Row::kTwoByte
                                        : Row::kModRM;
}
const TOpcodeForms::Rows TOpcodeForms::kRows;

TOpcodeForm::TOpcodeForm(const TInstruction& insn)
    : bits_(uint8_t(insn.length | (isCodeReference(insn) ? kReference : 0) |
                    (mayHoldIdOperands(insn) ? kMayHoldIds : 0))) {}

TOpcodeForm TOpcodeForms::learn(const uint8_t* p) {
  TInstruction insn;
  decodeInstruction(p, p, 0, false, set_, insn);
  const TOpcodeForm form(insn);
  // The later sets' VEX prefixes and three-byte maps put the ModRM byte
  // further on: the form's key does not fix their length.
  if (set_ == TInstructionSet::Modern &&
      (p[0] == 0xC4 || p[0] == 0xC5 || (p[0] == 0x0F && (p[1] == 0x38 || p[1] == 0x3A))))
    return form;
  switch (kRows.row[p[0]]) {
    case Row::kPrefix: return TOpcodeForm();
    case Row::kWithoutModRM: byOpcode_[p[0]] = form; break;
    case Row::kModRM: forms_[key(p, false)] = form; break;
    case Row::kTwoByte: forms_[key(p + 1, true)] = form; break;
  }
  return form;
}

uint32_t TOpcodeForms::prefixedLength(const uint8_t* p) {
  TInstruction insn;
  return decodeInstruction(p, p, 0, false, set_, insn, &prefixRun_);
}

}  // namespace ryx

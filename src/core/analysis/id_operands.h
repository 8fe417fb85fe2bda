// Which values of an instruction count as an identifier operand: an
// immediate written with 8 digits (a dword), and below 80h an immediate
// written with 2 digits (a byte, not negative) as the last operand, or the
// byte an undecodable "db" shows. Instructions whose text begins with "cm" or
// "j" never count; "db" does not for menus.
#pragma once
#include <cstdint>

#include "core/analysis/ref_tables.h"
#include "core/disasm/instruction.h"
#include "core/disasm/instruction_text.h"

namespace ryx {

struct TIdOperands {
  enum Skip : uint8_t { kNone, kAlways, kForMenus };
  Skip skip = kNone;
  uint8_t kind = kPlainUse;
  uint8_t count = 0;
  uint32_t values[kMaxInstructionOperands] = {};  // candidate identifiers (byte ones are below 80h)

  bool matches(uint32_t id, bool menus) const {
    if (skip == kAlways || (menus && skip == kForMenus)) return false;
    for (uint8_t i = 0; i < count; ++i)
      if (values[i] == id) return true;
    return false;
  }
};

// The use kind by the first two letters of the instruction's text.
uint8_t useKind(const char* text);

// Calls found(value) for each identifier operand of a 32-bit instruction;
// false for instructions that never count ("cm", "j").
template <class Found>
bool forEachOperandValue(const TInstruction& insn, Found found);

// Whether an instruction of the same opcode bytes and ModRM as this one,
// without prefixes, can have identifier operands: only their values differ.
inline bool mayHoldIdOperands(const TInstruction& insn);

// The operands `wanted` accepts.
template <class Wanted>
TIdOperands idOperands(const TInstruction& insn, Wanted wanted);

namespace detail {
constexpr uint32_t kByteIdLimit = 0x80;

inline bool neverCounts(const TInstruction& insn) {
  const char* text = leadingWord(insn);
  return text[0] == 'j' || (text[0] == 'c' && text[1] == 'm');
}
// A dword immediate, or a byte immediate as the last operand.
inline bool isIdSlot(const TInstruction& insn, int i) {
  const TOperand& o = insn.operands[i];
  return o.type == OperandType::Immediate && (o.size == 2 || (o.size == 0 && i + 1 == insn.operandCount));
}
}  // namespace detail

template <class Found>
bool forEachOperandValue(const TInstruction& insn, Found found) {
  if (detail::neverCounts(insn)) return false;
  if (!insn.valid) {
    if (insn.firstByte < detail::kByteIdLimit) found(uint32_t(insn.firstByte));
    return true;
  }
  for (int i = 0; i < insn.operandCount; ++i) {
    if (!detail::isIdSlot(insn, i)) continue;
    const TOperand& o = insn.operands[i];
    if (o.size == 2 || o.value < detail::kByteIdLimit) found(o.value);  // signed bytes below zero never count
  }
  return true;
}

inline bool mayHoldIdOperands(const TInstruction& insn) {
  if (detail::neverCounts(insn)) return false;
  if (!insn.valid) return insn.firstByte < detail::kByteIdLimit;
  for (int i = 0; i < insn.operandCount; ++i)
    if (detail::isIdSlot(insn, i)) return true;
  return false;
}

template <class Wanted>
TIdOperands idOperands(const TInstruction& insn, Wanted wanted) {
  TIdOperands out;
  if (!forEachOperandValue(insn, [&](uint32_t v) { if (wanted(v)) out.values[out.count++] = v; })) {
    out.skip = TIdOperands::kAlways;
    return out;
  }
  if (out.count == 0) return out;
  if (!insn.valid) out.skip = TIdOperands::kForMenus;
  out.kind = useKind(leadingWord(insn));
  return out;
}

}  // namespace ryx

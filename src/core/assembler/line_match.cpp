#include "core/assembler/line_match.h"

#include <cstring>

#include "core/assembler/memory_encoding.h"
#include "core/disasm/opcode_entry.h"

namespace ryx::assembler {
namespace {

uint32_t bitsOf(uint8_t size) { return size == disasm::kByte ? 8 : size == disasm::kWord ? 16 : 32; }

// The width at which the text's number of operand `o` counts.
uint32_t numberBits(const TInstruction& insn, const TOperand& o) {
  switch (o.type) {
    case OperandType::Immediate:
      switch (o.form) {
        case disasm::operand::Is:
        case disasm::operand::Isb: return bitsOf(insn.opSize);
        case disasm::operand::Ib: return !insn.twoByte && insn.opcode == 0x6A ? bitsOf(insn.opSize) : 8;
        case disasm::operand::Iw: return 16;
        default: return bitsOf(o.size);
      }
    case OperandType::Memory: return o.addr16 ? 16 : 32;
    case OperandType::FarPointer: return bitsOf(o.size);
    default: return 32;
  }
}

// The typed number is `value` at the width of `bits`: the same low bits, and
// no more than the field holds.
bool sameNumber(const TAsmOperand& typed, uint32_t value, uint32_t bits) {
  const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  return ((typed.value ^ value) & mask) == 0 && fitsIn(typed.value, typed.negative, bits / 8);
}

bool sameRegister(const TAsmRegister& a, const TAsmRegister& b) { return a.cls == b.cls && a.number == b.number; }

bool sameTerm(const TAsmOperand& a, int i, const TAsmOperand& b, int j) {
  return sameRegister(a.registers[i], b.registers[j]) && a.factors[i] == b.factors[j];
}

// The same registers with the same factors, in either order.
bool sameRegisters(const TAsmOperand& a, const TAsmOperand& b) {
  if (a.registerCount != b.registerCount) return false;
  if (a.registerCount == 0) return true;
  if (a.registerCount == 1) return sameTerm(a, 0, b, 0);
  return (sameTerm(a, 0, b, 0) && sameTerm(a, 1, b, 1)) || (sameTerm(a, 0, b, 1) && sameTerm(a, 1, b, 0));
}

// The value an immediate has for the processor: push's byte (6A) is
// sign-extended although the text writes it unsigned.
uint32_t effectiveValue(const TInstruction& insn, const TOperand& o) {
  const bool pushByte = !insn.twoByte && insn.opcode == 0x6A;
  return pushByte ? uint32_t(int32_t(int8_t(o.value))) : o.value;
}

bool sameOperand(const TAsmOperand& typed, const TAsmOperand& decoded, const TInstruction& insn, const TOperand& o,
                 bool sizeShown, int& impliedSize) {
  if (typed.type != decoded.type) return false;
  const uint32_t bits = numberBits(insn, o);
  switch (typed.type) {
    case AsmOperandType::Register: return sameRegister(typed.reg, decoded.reg);
    case AsmOperandType::Number:
      // Where no register or memory operand shows the operand size, the
      // listing's 16-bit notation of a word immediate in 32-bit code shows
      // it ("push d0080" is 66 68): that notation and no other asks for it.
      if (!sizeShown && typed.letterNumber != decoded.letterNumber && (!insn.code16 || typed.letterNumber))
        return false;
      // The same value for the processor, or the very number the text shows
      // written with no more digits.
      if (o.type == OperandType::Immediate && sameNumber(typed, effectiveValue(insn, o), bits)) return true;
      if (o.type != OperandType::Immediate && sameNumber(typed, decoded.value, bits)) return true;
      return typed.value == decoded.value && typed.digits <= decoded.digits;
    case AsmOperandType::FarPointer:
      return typed.selector == decoded.selector && sameNumber(typed, decoded.value, bits);
    case AsmOperandType::Memory:
      if (typed.sizeWord == kNoSizeWord) impliedSize = decoded.sizeWord;
      else if (typed.sizeWord != decoded.sizeWord) return false;
      return typed.segment == decoded.segment && sameRegisters(typed, decoded) &&
             sameNumber(typed, decoded.value, bits);
  }
  return false;
}

}  // namespace

bool sameInstruction(const TAsmLine& typed, const TAsmLine& decoded, const TInstruction& insn, int& impliedSize) {
  impliedSize = kNoSizeWord;
  if (typed.mnemonic != decoded.mnemonic || typed.prefixCount != decoded.prefixCount) return false;
  if (std::memcmp(typed.prefixes, decoded.prefixes, sizeof typed.prefixes) != 0) return false;
  // String instructions and xlat may leave out their implied operands.
  if (typed.operandCount == 0 && (insn.sizeLetter || std::strcmp(insn.mnemonic->text, "xlat") == 0)) return true;
  if (typed.operandCount != decoded.operandCount || decoded.operandCount != insn.operandCount) return false;
  bool sizeShown = false;
  for (int i = 0; i < decoded.operandCount; ++i)
    sizeShown |= decoded.operands[i].type == AsmOperandType::Register || decoded.operands[i].type == AsmOperandType::Memory;
  auto inOrder = [&](int first) {
    for (int i = 0; i < typed.operandCount; ++i) {
      const int j = i ^ first;
      if (!sameOperand(typed.operands[i], decoded.operands[j], insn, insn.operands[j], sizeShown, impliedSize))
        return false;
    }
    return true;
  };
  // xchg exchanges: its two operands in either order are the same instruction.
  return inOrder(0) || (typed.mnemonic == "xchg" && typed.operandCount == 2 && inOrder(1));
}

}  // namespace ryx::assembler

// What a decoded instruction's operands mean to the processor, written out
// so that two decodings compare by value, not by text: registers, the number
// of an immediate at the width the processor reads it, memory terms with the
// displacement at the address width, branch targets, far pointers.
#pragma once
#include <cstdio>
#include <string>
#include <utility>

#include "core/disasm/instruction.h"
#include "core/disasm/opcode_entry.h"

namespace ryx::test {

inline uint32_t widthMask(uint32_t sizeClass) {
  return sizeClass == 0 ? 0xFFu : sizeClass == 1 ? 0xFFFFu : 0xFFFFFFFFu;
}

inline std::string operandValue(const TInstruction& insn, const TOperand& o) {
  char s[96];
  switch (o.type) {
    case OperandType::Immediate: {
      namespace op = disasm::operand;
      // push's byte (6A) is sign-extended to the operand size, as Is and Isb
      // are; the decoder keeps it as read.
      const bool pushByte = !insn.twoByte && insn.opcode == 0x6A;
      const bool extended = pushByte || o.form == op::Is || o.form == op::Isb;
      const uint32_t value = pushByte ? uint32_t(int32_t(int8_t(o.value))) : o.value;
      const uint32_t mask = widthMask(extended ? insn.opSize : o.size);
      std::snprintf(s, sizeof s, "imm/%X:%X", mask, value & mask);
      break;
    }
    case OperandType::Memory: {
      // With factor 1 the two registers are one sum, in either order.
      uint8_t base = o.base, index = o.index;
      if (!o.addr16 && o.scale == 0 && base > index && index) std::swap(base, index);
      std::snprintf(s, sizeof s, "mem%u/%s[%u+%u<<%u+%X] seg%d", unsigned(o.size), o.addr16 ? "16" : "32",
                    unsigned(base), unsigned(index), unsigned(index ? o.scale : 0),
                    o.value & (o.addr16 ? 0xFFFFu : 0xFFFFFFFFu), int(o.segment));
      break;
    }
    case OperandType::Relative: std::snprintf(s, sizeof s, "to:%X", o.value); break;
    case OperandType::FarPointer: std::snprintf(s, sizeof s, "far:%X:%X", o.selector, o.value); break;
    case OperandType::Constant: std::snprintf(s, sizeof s, "const:%X", o.value); break;
    case OperandType::Segment:  // 6 and 7 name no register: the processor refuses both alike
      std::snprintf(s, sizeof s, "sreg:%u", unsigned(o.reg > 6 ? 6 : o.reg));
      break;
    default: std::snprintf(s, sizeof s, "reg%u/%u:%u", unsigned(o.type), unsigned(o.size), unsigned(o.reg)); break;
  }
  return s;
}

// The mnemonic, the repeat and lock prefixes and every operand's value.
inline std::string instructionValues(const TInstruction& insn, bool swapTwo = false) {
  std::string out = insn.mnemonic ? insn.mnemonic->text : "?";
  if (insn.repeat) out += " rep" + std::to_string(insn.repeat);
  if (insn.lockCount) out += " lock";
  for (int i = 0; i < insn.operandCount; ++i) {
    const int j = swapTwo && insn.operandCount == 2 ? 1 - i : i;
    out += " " + operandValue(insn, insn.operands[j]);
  }
  return out;
}

}  // namespace ryx::test

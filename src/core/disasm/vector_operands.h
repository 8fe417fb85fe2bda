// The operand kinds of the later instruction sets: mm, xmm and ymm
// registers, memory sized by the row and VEX.L, the dword registers of the
// SSE and BMI rows. Called by the operand stage (operands.h) for the kinds
// from Mv on.
#pragma once
#include "core/disasm/decode_context.h"

namespace ryx::disasm {

// The memory size word (instruction.h, TOperand::size) of a size class.
inline uint8_t vectorMemorySize(SizeClass s, bool wide, bool w) {
  switch (s) {
    case kByte: return kByte;
    case kWord: return kWord;
    case kDword: return kVar;
    case kQword: return kQword;
    case kXmmword: return kXmmword;
    case kYmmword: return kYmmword;
    case kZmmword: return kZmmword;
    case kVector:
    case kVectorByW: return wide ? kYmmword : kXmmword;
    case kDupVector: return wide ? kYmmword : kQword;
    case kHalfVector: return wide ? kXmmword : kQword;
    case kQuarterVector: return wide ? kQword : kVar;
    case kEighthVector: return wide ? kVar : kWord;
    case kScalarByW: return w ? kQword : kVar;
    default: return kNoSize;
  }
}

inline void vectorRegister(TOperand& o, OperandType type, uint32_t reg, bool wide) {
  o.type = type;
  o.reg = uint8_t(reg);
  o.size = wide ? 1 : 0;
}

// False: undecodable (a register where only memory may stand, or the reverse).
inline bool decodeVectorOperand(DisasmContext& c, operand::Kind kind, const TOperand& rm, TOperand& o) {
  using namespace operand;
  const uint32_t reg = c.out.modrm >> 3 & 7;
  const bool memory = rm.type == OperandType::Memory;
  const bool wideRm = c.wide && (c.size == kVector || c.size == kVectorByW || c.size == kDupVector);
  switch (kind) {
    case Mv:
    case Mx:
    case Q:
    case Nm:
    case W:
    case Wx:
    case U:
    case Ed:
    case Rd:
    case Vsib:
    case Vsibx:
      if (memory) {
        if (kind == Nm || kind == U) return false;
        c.memoryOperand = true;
        o = rm;
        o.form = kind < Vsib ? kind : kind == Vsib && c.out.vexL ? VsibY : VsibX;
        if (kind >= Vsib) {  // the index field names a vector register, xmm4 too
          if (c.sibIndex == DisasmContext::kNoSib) return false;
          o.index = uint8_t(c.sibIndex + 1);
        }
        o.size = kind == Mv ? c.out.opSize : kind == Ed ? uint8_t(kVar) : vectorMemorySize(c.size, c.out.vexL, c.out.vexW);
        return true;
      }
      if (kind == Mv || kind == Mx || kind >= Vsib) return false;
      o = emptyOperand();
      o.form = kind;
      if (kind == Q || kind == Nm) vectorRegister(o, OperandType::Mmx, rm.reg, false);
      else if (kind == Ed || kind == Rd) vectorRegister(o, OperandType::Register, rm.reg, false), o.size = kVar;
      else vectorRegister(o, OperandType::Vector, rm.reg, kind != Wx && wideRm);
      return true;
    default: break;
  }
  o = emptyOperand();
  o.form = kind;
  switch (kind) {
    case P: vectorRegister(o, OperandType::Mmx, reg, false); break;
    case V: vectorRegister(o, OperandType::Vector, reg, c.wide); break;
    case Vx: vectorRegister(o, OperandType::Vector, reg, false); break;
    case H: vectorRegister(o, OperandType::Vector, c.out.vexRegister, c.wide); break;
    case Xmm0: vectorRegister(o, OperandType::Vector, 0, false); break;
    case Lx: vectorRegister(o, OperandType::Vector, c.in.u8() >> 4 & 7, c.wide); break;
    case Gd: vectorRegister(o, OperandType::Register, reg, false), o.size = kVar; break;
    case Bd: vectorRegister(o, OperandType::Register, c.out.vexRegister, false), o.size = kVar; break;
    default: return false;
  }
  return true;
}

}  // namespace ryx::disasm

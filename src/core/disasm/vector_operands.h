// The operand kinds of the later instruction sets: mm, xmm and ymm
// registers, memory sized by the row and VEX.L, the dword registers of the
// SSE and BMI rows. Called by the operand stage (operands.h) for the kinds
// from Mv on.
#pragma once
#include "core/disasm/decode_context.h"

namespace ryx::disasm {

// The memory size word (instruction.h, TOperand::size) of a size class at
// a vector length (0 128, 1 256, 2 512 bits).
inline uint8_t vectorMemorySize(SizeClass s, uint32_t length, bool w) {
  static constexpr uint8_t kBy[5][3] = {{kXmmword, kYmmword, kZmmword}, {kQword, kXmmword, kYmmword},
                                        {kVar, kQword, kXmmword}, {kWord, kVar, kQword},
                                        {kQword, kYmmword, kZmmword}};
  switch (s) {
    case kByte: return kByte;
    case kWord: return kWord;
    case kDword: return kVar;
    case kQword: return kQword;
    case kXmmword: return kXmmword;
    case kYmmword: return kYmmword;
    case kZmmword: return kZmmword;
    case kVector:
    case kVectorByW: return kBy[0][length];
    case kHalfVector: return kBy[1][length];
    case kQuarterVector: return kBy[2][length];
    case kEighthVector: return kBy[3][length];
    case kDupVector: return kBy[4][length];
    case kScalarByW: return w ? kQword : kVar;
    default: return kNoSize;
  }
}

inline void vectorRegister(TOperand& o, OperandType type, uint32_t reg, uint8_t size) {
  o.type = type;
  o.reg = uint8_t(reg);
  o.size = size;
}

// kmovb ... kmovq: the memory is as wide as the mnemonic's last letter says.
inline uint8_t maskMemorySize(char letter) {
  return letter == 'b' ? kByte : letter == 'w' ? kWord : letter == 'd' ? kVar : kQword;
}

// A gather's or scatter's vector index: as wide as the data, or one step
// narrower for dword indices of qword elements (vgatherdpd ymm0,[eax+xmm1*8]).
inline uint8_t vsibForm(const DisasmContext& c) {
  const uint32_t length = c.out.vectorLength;
  const bool dwordIndex = !(c.out.opcode & 1);
  return uint8_t(operand::VsibX + (dwordIndex && c.out.vexW && length ? length - 1 : length));
}

// False: undecodable (a register where only memory may stand, or the reverse).
inline bool decodeVectorOperand(DisasmContext& c, operand::Kind kind, const TOperand& rm, TOperand& o) {
  using namespace operand;
  const uint32_t reg = c.out.modrm >> 3 & 7;
  const bool memory = rm.type == OperandType::Memory;
  // The r/m register: as wide as the row's vectors, or for the half-vector
  // rows (conversions, extensions, narrowing moves) ymm beside zmm, else xmm.
  const bool wholeVector =
      c.size == kVector || c.size == kVectorByW || c.size == kDupVector || c.size == kUnsizedVector;
  const uint8_t rmSize = !c.wide ? 0 : wholeVector ? c.wideSize : c.size == kHalfVector && c.wideSize == 2 ? 1 : 0;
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
    case Wy:
      if (memory) {
        if (kind == Nm || kind == U) return false;
        c.memoryOperand = true;
        o = rm;
        o.form = kind == Vsib ? vsibForm(c) : kind == Vsibx ? uint8_t(VsibX) : uint8_t(kind);
        if (kind == Vsib || kind == Vsibx) {  // the index field names a vector register, xmm4 too
          if (c.sibIndex == DisasmContext::kNoSib) return false;
          o.index = uint8_t(c.sibIndex + 1);
        }
        o.size = kind == Mv ? c.out.opSize : kind == Ed ? uint8_t(kVar) : vectorMemorySize(c.size, c.out.vectorLength, c.out.vexW);
        return true;
      }
      if (kind == Mv || kind == Mx || kind == Vsib || kind == Vsibx) return false;
      o = emptyOperand();
      o.form = kind;
      if (kind == Q || kind == Nm) vectorRegister(o, OperandType::Mmx, rm.reg, 0);
      else if (kind == Ed || kind == Rd) vectorRegister(o, OperandType::Register, rm.reg, kVar);
      else vectorRegister(o, OperandType::Vector, rm.reg, kind == Wy ? 1 : kind != Wx || c.size == kHalfVector ? rmSize : 0);
      return true;
    default: break;
  }
  o = emptyOperand();
  o.form = kind;
  const uint8_t wide = c.wide ? c.wideSize : 0;
  switch (kind) {
    case P: vectorRegister(o, OperandType::Mmx, reg, 0); break;
    case V: vectorRegister(o, OperandType::Vector, reg, wide); break;
    case Vx: vectorRegister(o, OperandType::Vector, reg, wide == 2 ? 1 : 0); break;  // vcvtpd2ps ymm0,zmm1
    case H: vectorRegister(o, OperandType::Vector, c.out.vexRegister, wide); break;
    case Xmm0: vectorRegister(o, OperandType::Vector, 0, 0); break;
    case Lx: vectorRegister(o, OperandType::Vector, c.in.u8() >> 4 & 7, wide); break;
    case Gd: vectorRegister(o, OperandType::Register, reg, kVar); break;
    case Bd: vectorRegister(o, OperandType::Register, c.out.vexRegister, kVar); break;
    case KG: vectorRegister(o, OperandType::Mask, reg, 0); break;
    case KH: vectorRegister(o, OperandType::Mask, c.out.vexRegister, 0); break;
    case KE:
    case KR:
      if (rm.type == OperandType::Memory) {
        if (kind == KR) return false;
        c.memoryOperand = true;
        o = rm;
        o.form = kind;
        o.size = maskMemorySize(c.out.mnemonic->text[c.out.mnemonic->length - 1]);
      } else {
        vectorRegister(o, OperandType::Mask, rm.reg, 0);
      }
      break;
    case Ic: {
      o.type = OperandType::Immediate;
      o.size = kByte;
      o.value = c.in.u8();
      // Named as objdump names them: vpcmp's six orderings, the vector
      // compares' 32 predicates, the first 8 without VEX or EVEX.
      const bool integer = c.out.mnemonic->text[1] == 'p';
      const bool named = integer ? o.value < 8 && (o.value & 3) != 3 : o.value < (c.out.vex || c.out.evex ? 32u : 8u);
      if (named) c.out.namedPredicate = uint8_t(o.value);
      break;
    }
    default: return false;
  }
  return true;
}

}  // namespace ryx::disasm

// The operand stage: ModRM decoding, and for every operand kind the bytes it
// reads and the operand it records. Inline: the decoder calls it once or more
// per instruction, and a call of its own cost a fifth of the operand's time.
#pragma once
#include "core/disasm/decode_context.h"
#include "core/disasm/vector_operands.h"

namespace ryx::disasm {
namespace operand_stage {

using namespace operand;

// Relative target: the offset after the displacement, less the address delta,
// plus the displacement; with word operand size it wraps inside 64 KiB.
inline uint32_t relativeTarget(const DisasmContext& c, int32_t displacement) {
  uint32_t here = uint32_t(c.in.p - c.imageStart) - uint32_t(c.out.addressDelta);
  uint32_t target = here + uint32_t(displacement);
  return c.out.opSize == kWord ? (here & 0xFFFF0000u) | (target & 0xFFFFu) : target;
}

// Immediates of the operand size; each kind reads its width.
inline void immediate(DisasmContext& c, Kind kind, TOperand& o) {
  const uint8_t size = c.out.opSize;
  o.type = OperandType::Immediate;
  o.size = size;
  switch (kind) {
    case Iv: o.value = size == kByte ? c.in.u8() : size == kWord ? c.in.u16() : c.in.u32(); return;
    case Is: o.value = uint32_t(size == kByte ? c.in.s8() : size == kWord ? c.in.s16() : int32_t(c.in.u32())); return;
    case Ib: o.size = kByte; o.value = c.in.u8(); return;
    case Isb: o.size = kByte; o.value = uint32_t(c.in.s8()); return;
    default: o.size = kWord; o.value = c.in.u16(); return;  // Iw
  }
}

inline void registerOperand(TOperand& o, uint32_t size, uint32_t reg) {
  o.type = OperandType::Register;
  o.size = uint8_t(size);
  o.reg = uint8_t(reg);
}

// [ebx], [esi], es:[edi] and their 16-bit forms.
inline void stringMemory(DisasmContext& c, TOperand& o, uint8_t reg, int8_t segment) {
  o.type = OperandType::Memory;
  o.addr16 = c.out.addr16;
  o.size = c.out.addr16 ? kWord : kVar;
  o.reg = reg;
  o.base = uint8_t(c.out.addr16 ? (reg == kRegEbx ? 8 : reg == kRegEsi ? 5 : 6) : reg + 1);
  o.segment = segment;
}

}  // namespace operand_stage

// The r/m operand of a ModRM byte: a register number, or a memory operand
// with its displacement read.
inline void decodeModRM(DisasmContext& c, uint8_t modrm, TOperand& m) {
  m = emptyOperand();
  uint32_t mod = modrm >> 6, rm = modrm & 7;
  if (mod == 3) {
    m.type = OperandType::Register;
    m.reg = uint8_t(rm);
    return;
  }
  m.type = OperandType::Memory;
  m.addr16 = c.out.addr16;
  m.segment = c.out.segment;
  if (m.addr16) {
    if (mod == 0 && rm == 6) {
      m.value = uint32_t(c.in.s16());
    } else {
      m.base = uint8_t(rm + 1);
      m.value = uint32_t(mod == 1 ? c.in.s8() : mod == 2 ? c.in.s16() : 0);
    }
    return;
  }
  if (rm == 4) {
    uint8_t sib = c.in.u8();
    uint32_t index = sib >> 3 & 7;
    rm = sib & 7;
    m.index = uint8_t(index == 4 ? 0 : index + 1);
    c.sibIndex = uint8_t(index);
    m.scale = uint8_t(sib >> 6);
  }
  if (mod == 0 && rm == 5) {
    m.value = c.in.u32();
  } else {
    m.base = uint8_t(rm + 1);
    m.value = mod == 1 ? uint32_t(c.in.s8()) : mod == 2 ? c.in.u32() : 0;
  }
}

// Reads one operand's bytes into the record. False: undecodable.
inline bool decodeOperand(DisasmContext& c, operand::Kind kind, const TOperand& rm, TOperand& o) {
  using namespace operand;
  using namespace operand_stage;
  // The r/m operand and the register of the reg field are most of real code:
  // compares pick them, where a jump table over all kinds mispredicts more.
  if (kind >= E && kind <= Eb) {
    c.memoryOperand = true;
    const bool far = kind == Ef && c.size == kFar;
    if (far && rm.type == OperandType::Register) return false;
    o = rm;
    o.form = kind;
    o.size = uint8_t(far ? uint32_t(kFar) : kind == Ew ? uint32_t(kWord) : kind == Eb ? uint32_t(kByte) : c.out.opSize);
    return true;
  }
  if (kind >= Mv) return decodeVectorOperand(c, kind, rm, o);
  o = emptyOperand();
  o.form = kind;
  const uint32_t reg = c.out.modrm >> 3 & 7;
  const uint32_t opSize = c.out.opSize;
  if (kind == G) {
    registerOperand(o, opSize, reg);
    return true;
  }
  switch (kind) {
    case Iv:
    case Is:
    case Ib:
    case Isb:
    case Iw: immediate(c, kind, o); break;
    case Moffs:  // A0...A3: sized by the operand size, read signed
      c.memoryOperand = true;
      o.type = OperandType::Memory;
      o.size = uint8_t(opSize);
      o.addr16 = c.out.addr16;
      o.segment = c.out.segment;
      o.value = c.out.addr16 ? uint32_t(c.in.s16()) : c.in.u32();
      break;
    case Jb:
    case Jv:
    case Cv: {
      int32_t disp = kind == Jb ? c.in.s8() : opSize == kWord ? c.in.s16() : int32_t(c.in.u32());
      o.type = OperandType::Relative;
      o.size = uint8_t(opSize);
      o.value = relativeTarget(c, disp);
      break;
    }
    case Ap:  // 9A / EA: offset (word or dword by operand size), then the selector
      o.type = OperandType::FarPointer;
      o.size = uint8_t(opSize);
      o.value = opSize == kWord ? c.in.u16() : c.in.u32();
      o.selector = c.in.u16();
      break;
    case Xlat:
      c.memoryOperand = true;
      stringMemory(c, o, kRegEbx, c.out.segment);
      break;
    case Src:
      c.memoryOperand = true;
      stringMemory(c, o, kRegEsi, c.out.segment);
      break;
    case Dst: stringMemory(c, o, kRegEdi, 0); break;
    case Gw: registerOperand(o, kWord, reg); break;
    case Z: registerOperand(o, opSize, c.out.opcode & 7u); break;
    case Acc: registerOperand(o, opSize, kRegEax); break;
    case CL: registerOperand(o, kByte, kRegEcx); break;
    case DX: registerOperand(o, kWord, kRegEdx); break;
    case Sw: o.type = OperandType::Segment; o.reg = uint8_t(reg); break;
    case Sop: o.type = OperandType::Segment; o.reg = uint8_t(c.out.opcode >> 3 & 7); break;
    case Cr: o.type = OperandType::Control; o.reg = uint8_t(reg); break;
    case Dr: o.type = OperandType::Debug; o.reg = uint8_t(reg); break;
    case Tr: o.type = OperandType::Test; o.reg = uint8_t(reg); break;
    case One: o.type = OperandType::Constant; o.value = 1; break;
    case Three: o.type = OperandType::Constant; o.value = 3; break;
    default: break;
  }
  return true;
}

}  // namespace ryx::disasm

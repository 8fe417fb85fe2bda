// The row types of the decoder's constant opcode tables. A row names the
// mnemonic, whether a ModRM byte follows, the size class and up to three
// operand kinds; group rows send the ModRM reg field to a second table.
#pragma once
#include <cstdint>

#include "core/disasm/fixed_name.h"

namespace ryx::disasm {

// Operand size classes of a row. 0...2 double as the current operand size.
enum SizeClass : uint8_t {
  kByte = 0,
  kWord = 1,
  kVar = 2,      // word or dword by operand size
  kQword = 3,
  kSingle = 4,
  kDouble = 5,
  kTbyte = 6,
  kBySize = 7,   // mnemonic by operand size: the row's for word, `alternative` for dword
  kNoSize = 8,   // operand size untouched, no size word
  kFar = 9,
  kInherit = 10, // entry-group rows that keep the size class of their opcode row
  kByAddress = 11,  // as kBySize, chosen by address size (jcxz / jecxz)
  // Memory sizes of the later instruction sets; the word written is the
  // memory operand's size (instruction_text.h).
  kXmmword = 12,
  kYmmword = 13,
  kZmmword = 14,
  kDword = 15,
  // Sized by VEX.L: 128 or 256 bits, and the half, quarter and eighth of them.
  kVector = 16,
  kHalfVector = 17,
  kQuarterVector = 18,
  kEighthVector = 19,
  // Mnemonic by VEX.W (the row's for W0, `alternative` for W1); memory as
  // kVector, or dword (W0) / qword (W1).
  kVectorByW = 20,
  kScalarByW = 21,
  kByVexL = 22,  // mnemonic by VEX.L: the row's for 128 bits, `alternative` for 256
  kDupVector = 23,  // movddup: qword, or with VEX.L a whole ymmword
  kUnsizedVector = 24  // a vector by VEX.L whose memory has no size word (lddqu)
};

// Operand kinds. The numbers are fixed operand codes, gaps included.
namespace operand {
enum Kind : uint8_t {
  None = 0,
  E = 1,      // r/m, current operand size
  Ef = 2,     // r/m; memory only with size class kFar ("far ptr")
  Ew = 3,     // r/m, word
  Eb = 4,     // r/m, byte
  G = 5,      // register from the reg field, current operand size
  Gw = 6,     // register from the reg field, word
  Z = 7,      // register from the low three opcode bits
  Sw = 8,     // segment register from the reg field
  Sop = 9,    // segment register from opcode bits 3...5
  Acc = 10,   // al / ax / eax
  Xlat = 11,  // [ebx] or [bx]
  CL = 12,
  DX = 13,
  Src = 14,   // [esi] or [si]
  Dst = 15,   // es:[edi] or es:[di]
  Cr = 16,
  Dr = 17,
  Tr = 18,
  Iv = 19,    // immediate of the operand size, unsigned
  Is = 20,    // immediate of the operand size, sign-extended
  Ib = 21,
  Isb = 22,   // signed immediate byte
  Iw = 23,
  Moffs = 25, // memory offset without ModRM (A0...A3)
  Jb = 26,
  Jv = 27,
  One = 28,
  Three = 29,
  Ap = 30,    // far pointer offset:selector
  Cv = 35,    // relative call target
  // The later instruction sets.
  Mv = 36,    // memory only, operand size (movbe)
  Mx = 37,    // memory only, sized by the size class
  P = 38,     // mm register from the reg field
  Q = 39,     // mm register or memory from r/m
  Nm = 40,    // mm register from r/m, never memory
  V = 41,     // xmm (ymm by VEX.L) register from the reg field
  W = 42,     // xmm (ymm by VEX.L and a vector size class) register or memory from r/m
  U = 43,     // as W, never memory
  H = 44,     // xmm (ymm by VEX.L) register from VEX.vvvv
  Vx = 45,    // xmm register from the reg field whatever VEX.L says; ymm beside EVEX's 512 bits
  Wx = 46,    // xmm register or memory whatever VEX.L says
  Gd = 47,    // dword register from the reg field
  Ed = 48,    // dword register or memory from r/m
  Rd = 49,    // dword register from r/m, or memory sized by the size class (pextrw, pinsrb)
  Bd = 50,    // dword register from VEX.vvvv (BMI)
  Xmm0 = 51,  // the implicit xmm0 of the blend instructions
  Lx = 52,    // xmm (ymm by VEX.L) register from the immediate's high four bits
  // Gathers: memory whose SIB index names a vector register, xmm or ymm by
  // VEX.L (Vsib), xmm whatever VEX.L says (Vsibx); decoded as VsibX or VsibY.
  Vsib = 53,
  Vsibx = 54,
  VsibX = 55,
  VsibY = 56,
  VsibZ = 57,
  // The AVX-512 opmask registers k0...k7.
  KG = 58,    // from the reg field
  KH = 59,    // from VEX.vvvv
  KE = 60,    // from r/m, or memory sized by the size class
  KR = 61,    // from r/m, never memory
  Ic = 62,    // a compare's predicate byte (cmpps, vpcmpd), named in the mnemonic where it can be
  Wy = 63     // ymm register or memory whatever EVEX.L'L says (the 256-bit lane moves)
};
}  // namespace operand

constexpr int kMaxOperands = 3;
constexpr int kMaxVectorOperands = 4;  // a VEX row's operands with the vvvv register

// A mnemonic in its slot ("" = undecodable); `text` is zero-terminated.
// The slot holds the longest, "aeskeygenassist".
constexpr size_t kMnemonicSlot = 24;
using TMnemonic = TFixedName<kMnemonicSlot>;

// Whether a ModRM byte follows the opcode, and what its r/m field may name.
enum ModRMUse : uint8_t {
  kNoModRM = 0,
  kModRM = 1,          // register, or memory with SIB and displacement by the mod field
  kModRMRegister = 2   // always a register; the mod field is ignored (moves to and from cr, dr, tr)
};

struct OpcodeEntry {
  TMnemonic mnemonic;
  ModRMUse hasModRM;
  SizeClass size;
  operand::Kind operands[kMaxOperands];
  TMnemonic alternative;          // kBySize, kByAddress: the dword-size mnemonic
  const TMnemonic* nameGroup;     // mnemonic by ModRM reg field (8 names)
  const OpcodeEntry* entryGroup;  // whole row by ModRM reg field (8 rows)

  constexpr OpcodeEntry(const char* m, ModRMUse modrm, SizeClass s, operand::Kind a = operand::None,
                        operand::Kind b = operand::None, operand::Kind c = operand::None)
      : mnemonic(fixedName<kMnemonicSlot>(m)), hasModRM(modrm), size(s), operands{a, b, c}, alternative{},
        nameGroup(nullptr), entryGroup(nullptr) {}
};

// Row builders, so every table row reads as one short call.
constexpr OpcodeEntry undecodable() { return OpcodeEntry("", kNoModRM, kNoSize); }

constexpr OpcodeEntry bySize(const char* word, const char* dword, SizeClass by = kBySize,
                             operand::Kind a = operand::None) {
  OpcodeEntry e(word, kNoModRM, by, a);
  e.alternative = fixedName<kMnemonicSlot>(dword);
  return e;
}

constexpr OpcodeEntry nameGroup(const TMnemonic* names, SizeClass s, operand::Kind a,
                                operand::Kind b = operand::None) {
  OpcodeEntry e("", kModRM, s, a, b);
  e.nameGroup = names;
  return e;
}

constexpr OpcodeEntry entryGroup(const OpcodeEntry* rows, SizeClass s) {
  OpcodeEntry e("", kModRM, s);
  e.entryGroup = rows;
  return e;
}

// x87 register forms (mod = 3) of one escape row.
enum class X87Form : uint8_t {
  None,      // undecodable
  StI,       // "st(i)"
  StStI,     // "st,st(i)"
  StIst,     // "st(i),st"
  ByRM,      // mnemonic from the r/m field, no operand
  ByRMax     // mnemonic from the r/m field, operand "ax"
};

struct X87Entry {
  TMnemonic memory;             // memory-form mnemonic, "" = undecodable
  SizeClass memorySize;
  X87Form form;
  TMnemonic registerName;       // register-form mnemonic when it differs from `memory`, else ""
  const TMnemonic* byRM;        // ByRM / ByRMax: 8 names by the r/m field
};

}  // namespace ryx::disasm

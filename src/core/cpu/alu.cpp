/*
 * Computes results and flags for the integer instruction groups: the eight two-operand ALU
 * operations, the eight shifts and rotates, inc/dec, neg, truncating imul, the four decimal
 * adjustments and condition tests. Operands are masked to size bytes (1, 2 or 4) on entry. Each
 * routine returns its result and rewrites flags through the reference with setFlags, which clears
 * a chosen set of bits and ORs in new values. Flag values come from addFlags, subFlags and
 * resultFlags, and parity comes from a table built at compile time.
 */
#include "core/cpu/alu.h"

#include <array>

namespace ryx::cpu {

namespace {

// PF is set when the byte holds an even number of ones: 03 has two ones and gets PF, 01 does not.
constexpr std::array<uint8_t, 256> makeParityTable() {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    int bits = 0;
    for (int b = 0; b < 8; ++b) bits += (v >> b) & 1;
    table[v] = (bits & 1) ? 0 : FlagPF;
  }
  return table;
}
constexpr std::array<uint8_t, 256> ParityFlag = makeParityTable();

uint32_t setFlags(uint32_t flags, uint32_t changed, uint32_t values) { return (flags & ~changed) | values; }

// AF is bit 4 of a^b^r, the carry into bit 4. OF is set when the result's sign differs from both
// operands: 7F+01=80 gives (FF & 81 & 80), so OF.
uint32_t addFlags(uint32_t a, uint32_t b, uint32_t r, bool carry, int size) {
  uint32_t sign = signBit(size);
  return resultFlags(r, size) | (carry ? FlagCF : 0) | ((a ^ b ^ r) & FlagAF) |
         (((a ^ r) & (b ^ r) & sign) ? FlagOF : 0);
}

// OF is set when the operands differ in sign and the result's sign differs from a: 80-01=7F gives
// (81 & FF & 80), so OF.
uint32_t subFlags(uint32_t a, uint32_t b, uint32_t r, bool borrow, int size) {
  uint32_t sign = signBit(size);
  return resultFlags(r, size) | (borrow ? FlagCF : 0) | ((a ^ b ^ r) & FlagAF) |
         (((a ^ b) & (a ^ r) & sign) ? FlagOF : 0);
}

}  // namespace

// ZF and SF are judged at the operand size, but PF only from the low byte.
uint32_t resultFlags(uint32_t r, int size) {
  r &= sizeMask(size);
  return (r == 0 ? FlagZF : 0) | ((r & signBit(size)) ? FlagSF : 0) | ParityFlag[r & 0xFF];
}

// Ops follow the order 0 ADD, 1 OR, 2 ADC, 3 SBB, 4 AND, 5 SUB, 6 XOR, 7 CMP; CMP sets the SUB
// flags but returns a.
uint32_t aluOp(int op, uint32_t a, uint32_t b, int size, uint32_t& flags) {
  const uint32_t mask = sizeMask(size);
  a &= mask;
  b &= mask;
  const uint32_t carryIn = flags & FlagCF;
  uint32_t r;
  switch (op) {
    case 0:  // ADD
    case 2:  // ADC
    {
      // The sum is computed in 64 bits so the carry out of bit 8*size is visible even at size 4:
      // FFFFFFFF+1 sets bit 32, giving CF.
      uint64_t wide = uint64_t(a) + b + (op == 2 ? carryIn : 0);
      r = uint32_t(wide) & mask;
      flags = setFlags(flags, FlagsArith, addFlags(a, b, r, (wide >> (8 * size)) & 1, size));
      return r;
    }
    case 3:  // SBB
    case 5:  // SUB
    case 7:  // CMP
    {
      // Widening keeps b plus borrow from wrapping when b is FFFFFFFF, so a < subtrahend is the
      // true borrow.
      uint64_t subtrahend = uint64_t(b) + (op == 3 ? carryIn : 0);
      r = uint32_t(a - subtrahend) & mask;
      flags = setFlags(flags, FlagsArith, subFlags(a, b, r, a < subtrahend, size));
      return op == 7 ? a : r;
    }
    case 1: r = a | b; break;
    case 4: r = a & b; break;
    default: r = a ^ b; break;
  }
  // Logic: CF and OF cleared; AF undefined (kept).
  flags = setFlags(flags, FlagsArith & ~FlagAF, resultFlags(r, size));
  return r;
}

// CF is left out of the changed bits and computed as clear, so inc and dec keep the old CF.
uint32_t incDec(bool dec, uint32_t a, int size, uint32_t& flags) {
  const uint32_t mask = sizeMask(size);
  a &= mask;
  uint32_t r = (dec ? a - 1 : a + 1) & mask;
  uint32_t values = dec ? subFlags(a, 1, r, false, size) : addFlags(a, 1, r, false, size);
  flags = setFlags(flags, FlagsArith & ~FlagCF, values);
  return r;
}

// CF is set unless a is 0; byte 80 negates to 80 with OF.
uint32_t negate(uint32_t a, int size, uint32_t& flags) {
  a &= sizeMask(size);
  uint32_t r = (0 - a) & sizeMask(size);
  flags = setFlags(flags, FlagsArith, subFlags(0, a, r, a != 0, size));
  return r;
}

uint32_t shiftOp(int op, uint32_t a, uint32_t count, int size, uint32_t& flags) {
  const int bits = 8 * size;
  const uint32_t mask = sizeMask(size);
  const uint32_t sign = signBit(size);
  a &= mask;
  // Counts use their low five bits, so 33 acts as 1; a count of 0 leaves every flag alone.
  count &= 0x1F;
  if (count == 0) return a;
  uint32_t r;
  uint32_t cf;
  switch (op) {
    case 0: {  // ROL
      uint32_t n = count % bits;
      r = n ? ((a << n) | (a >> (bits - n))) & mask : a;
      cf = r & 1;
      uint32_t of = ((r & sign) ? 1 : 0) ^ cf;
      flags = setFlags(flags, FlagCF | (count == 1 ? FlagOF : 0), (cf ? FlagCF : 0) | (of ? FlagOF : 0));
      return r;
    }
    case 1: {  // ROR
      uint32_t n = count % bits;
      r = n ? ((a >> n) | (a << (bits - n))) & mask : a;
      cf = (r & sign) ? 1 : 0;
      uint32_t of = cf ^ ((r & (sign >> 1)) ? 1 : 0);
      flags = setFlags(flags, FlagCF | (count == 1 ? FlagOF : 0), (cf ? FlagCF : 0) | (of ? FlagOF : 0));
      return r;
    }
    case 2:    // RCL
    case 3: {  // RCR: rotate through the (bits + 1)-bit value CF:a
      // RCL and RCR rotate a (bits+1)-bit value. A 32-bit count of at most 31 is already below 33,
      // and RCR by n is a left rotation by span-n (byte RCR 1 is left 8).
      uint32_t n = size == 4 ? count : count % (bits + 1);
      if (n == 0) return a;
      uint64_t wide = (uint64_t(flags & FlagCF) << bits) | a;
      uint32_t span = bits + 1;
      uint32_t left = op == 2 ? n : span - n;
      wide = ((wide << left) | (wide >> (span - left))) & ((uint64_t(1) << span) - 1);
      r = uint32_t(wide) & mask;
      cf = uint32_t(wide >> bits) & 1;
      uint32_t of = op == 2 ? (((r & sign) ? 1 : 0) ^ cf) : (((r & sign) ? 1 : 0) ^ ((r & (sign >> 1)) ? 1 : 0));
      flags = setFlags(flags, FlagCF | (count == 1 ? FlagOF : 0), (cf ? FlagCF : 0) | (of ? FlagOF : 0));
      return r;
    }
    case 4:    // SHL
    case 6: {  // SAL
      // At or above the width the result is 0; CF is in the changed set only below the width.
      r = count < uint32_t(bits) ? (a << count) & mask : 0;
      cf = count <= uint32_t(bits) ? (a >> (bits - count)) & 1 : 0;
      uint32_t of = ((r & sign) ? 1 : 0) ^ cf;
      uint32_t changed = FlagSF | FlagZF | FlagPF | (count < uint32_t(bits) ? FlagCF : 0) | (count == 1 ? FlagOF : 0);
      flags = setFlags(flags, changed, resultFlags(r, size) | (cf ? FlagCF : 0) | (of ? FlagOF : 0));
      return r;
    }
    case 5: {  // SHR
      // For SHR, OF takes the sign bit of the original value.
      r = count < uint32_t(bits) ? a >> count : 0;
      cf = count <= uint32_t(bits) ? (a >> (count - 1)) & 1 : 0;
      uint32_t changed = FlagSF | FlagZF | FlagPF | (count < uint32_t(bits) ? FlagCF : 0) | (count == 1 ? FlagOF : 0);
      flags = setFlags(flags, changed, resultFlags(r, size) | (cf ? FlagCF : 0) | ((a & sign) ? FlagOF : 0));
      return r;
    }
    default: {  // SAR
      // SAR counts beyond the width act as bits-1, so the result is all sign bits and CF is the
      // sign.
      int32_t s = int32_t(signExtend(a, size));
      uint32_t n = count < uint32_t(bits) ? count : bits - 1;
      r = uint32_t(s >> n) & mask;
      cf = uint32_t(s >> (count < uint32_t(bits) ? count - 1 : bits - 1)) & 1;
      uint32_t changed = FlagSF | FlagZF | FlagPF | FlagCF | (count == 1 ? FlagOF : 0);
      flags = setFlags(flags, changed, resultFlags(r, size) | (cf ? FlagCF : 0));
      return r;
    }
  }
}

uint32_t imulTruncated(uint32_t a, uint32_t b, int size, uint32_t& flags) {
  // The product of the sign-extended operands is formed in 64 bits; word 4000*2 is 8000, which
  // reads back as -32768 rather than 32768, so CF and OF are set.
  int64_t product = int64_t(int32_t(signExtend(a, size))) * int32_t(signExtend(b, size));
  uint32_t r = uint32_t(product) & sizeMask(size);
  bool overflow = int64_t(int32_t(signExtend(r, size))) != product;
  flags = setFlags(flags, FlagCF | FlagOF, overflow ? FlagCF | FlagOF : 0);
  return r;
}

uint32_t decimalAdjust(uint8_t opcode, uint32_t ax, uint32_t& flags) {
  const uint32_t al = ax & 0xFF;
  const bool carry = flags & FlagCF;
  const bool lowAdjust = (al & 0x0F) > 9 || (flags & FlagAF);
  if (opcode == 0x37 || opcode == 0x3F) {  // AAA AAS: AH takes the carry
    // AAA adds 106 so that AL gains 6 and AH gains 1 in one step: AX 000B becomes 0111 and returns
    // 0101. AAS also takes an extra 1 from AH when AL < 6 borrows.
    if (lowAdjust) ax = opcode == 0x37 ? ax + 0x106 : ((ax - 6) & 0xFF) | (((ax >> 8) - 1 - (al < 6)) & 0xFF) << 8;
    flags = (flags & ~(FlagAF | FlagCF)) | (lowAdjust ? FlagAF | FlagCF : 0);
    return ax & 0xFF0F;
  }
  // DAA DAS: both digits of AL.
  const bool add = opcode == 0x27;
  uint32_t r = al;
  bool newCarry = false;
  if (lowAdjust) {
    // The low step carries when AL+6 passes FF or AL-6 borrows. The high test uses the original AL
    // and CF: DAA on 9B gives A1, then 01 with CF.
    newCarry = carry || (add ? al > 0xF9 : al < 6);
    r = (add ? r + 6 : r - 6) & 0xFF;
  }
  if (al > 0x99 || carry) {
    r = (add ? r + 0x60 : r - 0x60) & 0xFF;
    newCarry = true;
  } else if (add) {
    newCarry = false;
  }
  flags = (flags & ~(FlagAF | FlagCF | FlagSF | FlagZF | FlagPF)) | (lowAdjust ? FlagAF : 0) |
          (newCarry ? FlagCF : 0) | resultFlags(r, 1);
  return (ax & 0xFF00) | r;
}

// cc>>1 picks the test in the order O, B, E, BE, S, P, L, LE, and an odd cc negates it, so cc 5 is
// "not equal".
bool conditionTrue(int cc, uint32_t flags) {
  bool cf = flags & FlagCF, zf = flags & FlagZF, sf = flags & FlagSF, of = flags & FlagOF, pf = flags & FlagPF;
  bool r;
  switch (cc >> 1) {
    case 0: r = of; break;
    case 1: r = cf; break;
    case 2: r = zf; break;
    case 3: r = cf || zf; break;
    case 4: r = sf; break;
    case 5: r = pf; break;
    case 6: r = sf != of; break;
    default: r = zf || sf != of; break;
  }
  return (cc & 1) ? !r : r;
}

}  // namespace ryx::cpu

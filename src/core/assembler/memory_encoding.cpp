/*
 * Lists every ModRM, SIB and displacement pattern that can express one typed memory operand in 16-
 * or 32-bit addressing. memoryEncodings checks the register classes, then passes the operand
 * either to encoding16, which finds the register sum among the eight r/m forms, or to encoding32
 * once for each possible base and index assignment. Forms with a base go through withDisplacement,
 * which appends the no-displacement, byte and full-width variants in that order. The out vector is
 * cleared first, and it is empty whenever false is returned.
 */
#include "core/assembler/memory_encoding.h"

namespace ryx::assembler {
namespace {

// 4 and 5 are the codes whose meaning changes: r/m 4 calls for a SIB byte and index 4 means no
// index, while base 5 with mod 00 means a 32-bit displacement with no base; kNone marks an absent
// register.
constexpr uint8_t kEsp = 4, kEbp = 5, kNone = 0xFF;

uint8_t log2Factor(uint8_t f) { return f == 8 ? 3 : f == 4 ? 2 : f == 2 ? 1 : 0; }

// Displacement widths for a base register: none, a byte, the full width.
void withDisplacement(std::vector<TMemoryEncoding>& out, TMemoryEncoding e, const TAsmOperand& m, bool noneAllowed,
                      bool addr16) {
  const uint32_t disp = m.value;
  e.disp = disp;
  // Mod 00 is offered only for a zero displacement whose base allows it; [ebx] gives modrm 03,
  // then 43 with byte 00, then 83 with dword 0.
  if (disp == 0 && noneAllowed) out.push_back(e);
  if (fitsSignedByte(disp, m.negative, addr16 ? 16 : 32)) {
    TMemoryEncoding b = e;
    b.modrm |= 0x40;
    b.dispLength = 1;
    out.push_back(b);
  }
  // At 16 bits, a displacement that is no word gets no full-width form.
  if (addr16 && !fitsIn(disp, m.negative, 2)) return;
  e.modrm |= 0x80;
  e.dispLength = addr16 ? 2 : 4;
  out.push_back(e);
}

void encoding32(uint8_t base, uint8_t index, uint8_t scale, const TAsmOperand& m, std::vector<TMemoryEncoding>& out) {
  // Index 4 in SIB means no index, so ESP can never be scaled and [esp*2] yields nothing.
  if (index == kEsp) return;
  TMemoryEncoding e{};
  const bool sib = index != kNone || base == kEsp;
  if (base == kNone) {
    e.dispLength = 4;
    e.disp = m.value;
    if (index == kNone) {
      e.modrm = 0x05;
    } else {
      // SIB with base 5 under mod 00 means index plus 32-bit displacement: [eax*4+10] is 04 85
      // with dword 10.
      e.modrm = 0x04;
      e.hasSib = true;
      e.sib = uint8_t(scale << 6 | index << 3 | kEbp);
    }
    out.push_back(e);
    return;
  }
  // An ESP base can only be written through SIB; a missing index goes into the index field as 4.
  e.modrm = sib ? 0x04 : base;
  e.hasSib = sib;
  e.sib = uint8_t(scale << 6 | (index == kNone ? kEsp : index) << 3 | base);
  // Base EBP under mod 00 would mean disp32 alone, so [ebp] takes a zero byte displacement (45
  // 00).
  withDisplacement(out, e, m, base != kEbp, false);
}

// 16-bit addressing: the r/m field names one of eight register sums.
bool encoding16(const TAsmOperand& m, std::vector<TMemoryEncoding>& out) {
  enum { kBx = 1, kBp = 2, kSi = 4, kDi = 8 };
  int set = 0;
  for (int i = 0; i < m.registerCount; ++i) {
    const TAsmRegister& r = m.registers[i];
    // Register numbers 3, 5, 6 and 7 are BX, BP, SI and DI; a scaled, other or repeated register
    // fails.
    int bit = r.number == 3 ? kBx : r.number == 5 ? kBp : r.number == 6 ? kSi : r.number == 7 ? kDi : 0;
    if (!bit || m.factors[i] != 1 || (set & bit)) return false;
    set |= bit;
  }
  TMemoryEncoding e{};
  if (!set) {
    if (!fitsIn(m.value, m.negative, 2)) return false;
    e.modrm = 0x06;
    e.dispLength = 2;
    e.disp = m.value;
    out.push_back(e);
    return true;
  }
  // kSums[rm] is the set r/m rm adds; r/m 6 under mod 00 is a direct address, so [bp] needs a
  // displacement, and a set such as BX+BP matches no entry.
  static constexpr int kSums[8] = {kBx | kSi, kBx | kDi, kBp | kSi, kBp | kDi, kSi, kDi, kBp, kBx};
  for (uint8_t rm = 0; rm < 8; ++rm) {
    if (kSums[rm] != set) continue;
    e.modrm = rm;
    withDisplacement(out, e, m, rm != 6, true);
    return true;
  }
  return false;
}

}  // namespace

bool fitsIn(uint32_t value, bool negative, uint32_t bytes) {
  if (bytes >= 4) return true;
  const uint32_t bits = bytes * 8;
  // Written as a byte, -129 fails because int32 -129 is below -128, while unsigned 255 fits and
  // 256 does not.
  return negative ? int32_t(value) >= -(int32_t(1) << (bits - 1)) : value <= (1u << bits) - 1;
}

bool fitsSignedByte(uint32_t value, bool negative, uint32_t bits) {
  if (bits == 16 && !fitsIn(value, negative, 2)) return false;
  // At 16 bits the value is read as int16: [bx+FFF0] is -16 and gets the byte displacement F0.
  const int32_t v = bits == 16 ? int16_t(value) : int32_t(value);
  return v >= -128 && v <= 127;
}

bool memoryEncodings(const TAsmOperand& m, bool addr16, std::vector<TMemoryEncoding>& out) {
  out.clear();
  const RegClass want = addr16 ? RegClass::Gen16 : RegClass::Gen32;
  for (int i = 0; i < m.registerCount; ++i)
    if (m.registers[i].cls != want) return false;
  if (addr16) return encoding16(m, out);

  if (m.registerCount == 0) {
    encoding32(kNone, kNone, 0, m, out);
  } else if (m.registerCount == 1) {
    const uint8_t r = m.registers[0].number, f = m.factors[0];
    if (f == 1) encoding32(r, kNone, 0, m, out);
    else encoding32(kNone, r, log2Factor(f), m, out);
  } else {
    const uint8_t r0 = m.registers[0].number, r1 = m.registers[1].number;
    const uint8_t f0 = m.factors[0], f1 = m.factors[1];
    if (f0 == 1 && f1 == 1) {  // either may be the base
      encoding32(r0, r1, 0, m, out);
      encoding32(r1, r0, 0, m, out);
    } else if (f0 == 1) {
      encoding32(r0, r1, log2Factor(f1), m, out);
    } else if (f1 == 1) {
      encoding32(r1, r0, log2Factor(f0), m, out);
    }
  }
  return !out.empty();
}

}  // namespace ryx::assembler

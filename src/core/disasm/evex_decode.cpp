// The EVEX prefix: P0 R X B R' 0 m m m, P1 W v v v v 1 p p, P2 z L' L b V' a a a.
// In 32- and 16-bit code the register extension bits name no register.
#include "core/disasm/evex_decode.h"

#include "core/disasm/evex_rows.h"

namespace ryx::disasm {

bool evexRow(DisasmContext& c, uint8_t& op, const OpcodeEntry*& row, uint8_t& vvvvAt) {
  TInstruction& out = c.out;
  if (out.repeat || out.lockCount || out.opSize != (out.code16 ? kWord : kVar)) return false;
  const uint8_t p0 = c.in.u8(), p1 = c.in.u8(), p2 = c.in.u8();
  const uint32_t map = p0 & 15u;  // bit 3 is reserved, maps 4 and later are not read
  if (map < 1 || map > 3 || !(p1 & 4) || !(p2 & 8)) return false;
  out.evex = true;
  out.vexW = p1 >> 7;
  out.vexRegister = uint8_t(~p1 >> 3 & 7);
  out.opmask = p2 & 7;
  out.zeroing = p2 >> 7;
  if (out.zeroing && !out.opmask) return false;
  op = c.in.u8();
  const bool registerForm = c.in.p[0] >= 0xC0;
  const TEvexRow* r = evexRow(ModernMap(map - 1), op, MandatoryPrefix(p1 & 3), out.vexW, registerForm);
  if (!r) return false;
  uint32_t length = p2 >> 5 & 3;
  if (p2 & 0x10) {
    if (!registerForm) {
      if (!(r->features & kBroadcast)) return false;
      c.broadcast = true;
    } else if (r->features & kRounding) {
      out.rounding = uint8_t(1 + length);  // L'L is the rounding mode, the vectors are 512 bits
      length = 2;
    } else if (r->features & kSae) {
      out.rounding = 5;
      length = 2;
    } else {
      return false;
    }
  }
  if (length == 3 || (length && (r->features & kOnly128))) return false;
  out.vectorLength = uint8_t(length);
  out.vexL = length != 0;
  c.wide = length && !(r->features & kScalar);
  c.wideSize = uint8_t(length ? length : 1);
  c.elementScale = r->features & kElementScale;
  vvvvAt = r->vvvvAt;
  row = &r->row;
  narrowGatherData(c, op, *row);
  return true;
}

namespace {

uint32_t memoryBytes(uint8_t size) {
  switch (size) {
    case kByte: return 1;
    case kWord: return 2;
    case kVar: return 4;
    case kQword: return 8;
    case kXmmword: return 16;
    case kYmmword: return 32;
    case kZmmword: return 64;
    default: return 0;
  }
}

}  // namespace

bool finishEvex(DisasmContext& c) {
  TInstruction& out = c.out;
  for (int i = 0; i < out.operandCount; ++i) {
    TOperand& m = out.operands[i];
    if (!m.isMemory()) continue;
    if (i == 0 && out.zeroing) return false;  // a store merges, it cannot zero
    uint32_t scale = memoryBytes(m.size);
    if (c.broadcast) {  // one element, dword or qword by W, to every position
      const uint32_t element = out.vexW ? 8 : 4;
      if (scale <= element) return false;
      out.broadcast = uint8_t(scale / element);
      m.size = out.vexW ? kQword : kVar;
      scale = element;
    }
    if (c.elementScale) scale = out.vexW ? 8 : 4;
    // A one-byte displacement counts in units of the memory operand.
    if (out.modrm >> 6 == 1) m.value = uint32_t(int32_t(m.value) * int32_t(scale));
  }
  return true;
}

void narrowGatherData(DisasmContext& c, uint8_t opcode, const OpcodeEntry& row) {
  const TInstruction& out = c.out;
  if (!(opcode & 1) || out.vexW || !out.vectorLength) return;
  if (row.operands[1] != operand::Vsib && row.operands[0] != operand::Vsib) return;
  if (out.vectorLength == 1) c.wide = false;
  else c.wideSize = 1;
}

}  // namespace ryx::disasm

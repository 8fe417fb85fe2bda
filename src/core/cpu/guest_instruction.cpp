#include "core/cpu/guest_instruction.h"

#include <cstring>

#include "core/cpu/float_units.h"

#include "core/disasm/decoder.h"
#include "core/disasm/modern_rows.h"

namespace ryx::cpu {

namespace {

// A repeat prefix the later sets read as part of the opcode (F3 0F BC is
// TZCNT, not BSF): the body alone must not pass for the older instruction.
bool mandatoryRepeat(const TGuestInstruction& g) {
  if (!g.repeat || !g.insn.twoByte) return false;
  const auto prefix = g.repeat == 0xF3 ? disasm::kPrefixF3 : disasm::kPrefixF2;
  return disasm::modernRow(disasm::kMap0F, g.insn.opcode, prefix, g.insn.modrm >= 0xC0) != nullptr;
}

}  // namespace

void readGuestInstruction(const uint8_t* code, uint32_t size, uint32_t address, bool operand16, bool address16,
                          TGuestInstruction& out) {
  bool operandPrefix = false, addressPrefix = false, lock = false;
  out.fs = false;
  out.repeat = 0;
  out.vectorPrefix = 0;
  uint32_t p = 0;
  for (; p + 1 < size; ++p) {
    const uint8_t b = code[p];
    if (b == 0x66) operandPrefix = true;
    else if (b == 0x67) addressPrefix = true;
    else if (b == 0x64) out.fs = true;
    else if (b == 0xF0) lock = true;
    else if (b == 0xF2 || b == 0xF3) out.repeat = b;
    else break;
  }
  out.prefixCount = p;
  // The decoder sees 32-bit defaults, one LOCK for the run's, one size prefix
  // for each size that differs, then the body; it may read 16 bytes past what
  // it decodes.
  uint8_t bytes[48] = {};
  uint32_t n = 0;
  if (lock) bytes[n++] = 0xF0;
  if (operandPrefix != operand16) bytes[n++] = 0x66;
  if (addressPrefix != address16) bytes[n++] = 0x67;
  const uint32_t kept = n;
  const uint32_t body = size - p < 16 ? size - p : 16;
  std::memcpy(bytes + n, code + p, body);
  const int32_t delta = -int32_t(address + p - kept);
  // CMPXCHG8B, FCMOVcc, FCOMI and the SSE forms are the later instructions
  // run: only their opcodes are read from the later tables, the SSE forms
  // with the run's repeat prefix as their mandatory one; the whitelists
  // refuse the other rows there.
  if (body >= 2 && code[p] == 0x0F && sseOpcode(code[p + 1])) {
    uint32_t m = kept;
    if (out.repeat) {
      std::memmove(bytes + m + 1, bytes + m, body);
      bytes[m++] = out.repeat;
    }
    decodeInstruction(bytes, bytes, delta + int32_t(m - kept), false, TInstructionSet::Modern, out.insn);
    out.vectorPrefix = out.repeat ? out.repeat : operandPrefix ? 0x66 : 0;
    out.bodyLength = out.insn.valid ? out.insn.length - m : 1;
    out.decoded = out.insn.valid && out.insn.prefixCount == m;
    return;
  }
  // The classic tables otherwise: with the repeat prefixes taken off above,
  // a later form could pass for an older one.
  decodeInstruction(bytes, bytes, delta, false, TInstructionSet::Classic, out.insn);
  const uint8_t first = code[p];
  if (!out.insn.valid && body >= 2 &&
      ((first == 0x0F && code[p + 1] == 0xC7) || first == 0xDA || first == 0xDB || first == 0xDF))
    decodeInstruction(bytes, bytes, delta, false, TInstructionSet::Modern, out.insn);
  out.bodyLength = out.insn.valid ? out.insn.length - kept : 1;
  out.decoded = out.insn.valid && out.insn.prefixCount == kept && !mandatoryRepeat(out);
}

}  // namespace ryx::cpu

// Assembler fuzz target: any text (the first byte picks 16- or 32-bit code
// and the address) never crashes the assembler, and whatever it assembles
// decodes to exactly its bytes and reads back as the typed line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/assembler/asm_forms.h"
#include "core/assembler/asm_syntax.h"
#include "core/assembler/assembler.h"
#include "core/assembler/line_match.h"
#include "core/disasm/decoder.h"
#include "core/listing/coloured_runs.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 120) return 0;
  const bool code16 = data[0] & 1;
  const uint32_t address = uint32_t(data[0]) << 12;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ryx::TAssembly a = ryx::assembleInstruction(text.c_str(), address, code16);
  if (!a.length) {
    check(!a.error.empty());
    return 0;
  }
  check(a.length <= ryx::kMaxAssembledLength);
  uint8_t buffer[ryx::kMaxAssembledLength + 16] = {};
  std::memcpy(buffer, a.bytes, a.length);
  ryx::TInstruction insn;
  const int32_t delta = int32_t(0u - address);
  check(ryx::decodeInstruction(buffer, buffer, delta, code16, ryx::TInstructionSet::Modern, insn) == a.length && insn.valid);
  char decoded[400] = "";
  const uint8_t* p = buffer;
  ryx::decodeInstruction(p, ryx::DISASM_PLAIN, buffer, delta, decoded, sizeof decoded, code16, ryx::TInstructionSet::Modern);
  ryx::stripMarkup(decoded);

  ryx::assembler::TAsmLine typed, back;
  check(ryx::assembler::parseLine(text.c_str(), typed).empty());
  check(ryx::assembler::parseLine(decoded, back).empty());
  typed.mnemonic = ryx::assembler::canonicalMnemonic(typed.mnemonic);
  int implied = 0;
  check(ryx::assembler::sameInstruction(typed, back, insn, implied));
  // The decoded text assembles again, never longer.
  ryx::TAssembly again = ryx::assembleInstruction(decoded, address, code16);
  check(again.length && again.length <= a.length);
  return 0;
}

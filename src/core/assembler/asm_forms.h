// The encodings the assembler may try for a mnemonic, read from the
// decoder's own opcode tables so that every instruction the decoder knows
// can be assembled and no second table drifts from it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/disasm/opcode_entry.h"

namespace ryx::assembler {

// Operand slots: the decoder's operand kinds, and the x87 register forms.
enum : uint8_t {
  kSlotStackI = 100,  // st(i) in the r/m field
  kSlotStackTop = 101 // the implicit "st"
};

struct TAsmForm {
  bool twoByte;           // 0F before the opcode
  uint8_t mandatoryPrefix;  // 66, F2 or F3 before 0F; 0 none
  uint8_t escape;         // 38 or 3A after 0F; 0 none
  uint8_t opcode;
  // VEX-encoded (the general-register BMI forms): the map field of the
  // three-byte C4 form (2 = 0F 38, 3 = 0F 3A), with `mandatoryPrefix` as its
  // pp field; 0 for the legacy encodings.
  uint8_t vexMap;
  disasm::ModRMUse modrm;
  int8_t fixedReg;        // the ModRM reg field a group row names, or -1
  int8_t fixedRm;         // x87 forms named by the r/m field, or -1
  bool memoryOnly;        // x87 memory forms: the r/m field must name memory
  disasm::SizeClass size;
  uint8_t slots[disasm::kMaxOperands];  // 0 = none
  int slotCount;
};

// Every form whose decoded mnemonic is `mnemonic` (string instructions
// without their size letter); empty when the decoder knows no such name.
const std::vector<TAsmForm>& formsOf(const std::string& mnemonic);

// The decoder's name for a common other name of the same instruction
// (je for jz, sal for shl, ...); other names come back unchanged.
std::string canonicalMnemonic(const std::string& mnemonic);

}  // namespace ryx::assembler

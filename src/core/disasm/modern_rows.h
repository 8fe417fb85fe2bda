// The rows of the later instruction sets (P6 and later integer instructions,
// MMX, SSE to SSE4.2, AES, AVX, AVX2, FMA, F16C, BMI): constant rows keyed by
// the opcode map, the opcode, the mandatory prefix and whether ModRM names a
// register. The decoder asks them only with the modern instruction set.
#pragma once
#include <cstdint>

#include "core/disasm/opcode_entry.h"

namespace ryx::disasm {

enum ModernMap : uint8_t { kMap0F = 0, kMap0F38 = 1, kMap0F3A = 2 };

// The mandatory prefix, in the order of the VEX pp field.
enum MandatoryPrefix : uint8_t { kNoPrefix = 0, kPrefix66 = 1, kPrefixF3 = 2, kPrefixF2 = 3 };

// Which ModRM forms a row covers.
enum ModForm : uint8_t { kAnyForm = 0, kMemoryForm = 1, kRegisterForm = 2 };

enum class VexUse : uint8_t {
  Legacy,   // no VEX form
  Both,     // also VEX-encoded, written with a leading "v"
  VexOnly   // only VEX-encoded, the mnemonic as written
};

struct TModernRow {
  uint8_t map;
  uint8_t opcode;
  MandatoryPrefix prefix;
  ModForm form;
  VexUse vex;
  // The VEX form's vvvv register is inserted before operand `vvvvAt - 1`;
  // 0: not inserted (the row names it itself, or has none).
  uint8_t vvvvAt;
  OpcodeEntry row;
};

// Every row, for the assembler's index.
struct TModernRows {
  const TModernRow* rows;
  uint32_t count;
};
TModernRows modernRows();

// The row for these keys, or null.
const TModernRow* modernRow(ModernMap map, uint8_t opcode, MandatoryPrefix prefix, bool registerForm);

// 0F 01 with a register ModRM: the instructions named by the whole byte
// (rdtscp, xgetbv, ...), or null; all of them for the assembler.
const OpcodeEntry* systemRegisterForm(uint8_t modrm);
struct TSystemForm {
  uint8_t modrm;
  OpcodeEntry row;
};
struct TSystemForms {
  const TSystemForm* forms;
  uint32_t count;
};
TSystemForms systemForms();

// F3 90.
const OpcodeEntry& pauseRow();

}  // namespace ryx::disasm

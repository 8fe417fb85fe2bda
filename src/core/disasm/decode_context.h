// State of one decodeInstruction call and the operand stage's entry points,
// shared by the instruction steps (decoder.cpp) and the operands (operands.cpp).
#pragma once
#include <cstdint>

#include "core/disasm/byte_cursor.h"
#include "core/disasm/decoder.h"
#include "core/disasm/opcode_entry.h"
#include "core/disasm/text_out.h"

namespace ryx::disasm {

constexpr int kNoSegment = -1;

// The decoded r/m operand of a ModRM byte.
struct ModRMOperand {
  bool isRegister = false;
  int32_t value = 0;   // register number, or the sign-extended displacement
  bool addr16 = false;
  uint8_t base = 0;    // base register + 1 (16-bit: r/m + 1 into the "bx+si"... forms); 0 = none
  uint8_t index = 0;   // index register + 1; 0 = none
  uint8_t scale = 0;   // SIB scale field: factor 1 << scale
};

struct DisasmContext {
  ByteCursor in;
  const uint8_t* start;
  const uint8_t* imageStart;
  int32_t addressDelta;
  DisasmMode mode;
  bool code16;
  bool addr16;
  uint32_t opSize;          // kByte, kWord or kVar (= dword)
  int segOverride = kNoSegment;
  const TKnownRegs* regs;
  const TSymbolSource* symbols;
  TextOut* text;            // null in length mode
  bool repeat = false;      // an F2 / F3 prefix was seen
  bool memoryOperand = false;
  uint8_t opcode = 0;       // the last opcode byte
  uint8_t modrm = 0;
  SizeClass size = kNoSize; // the row's size class after group resolution
  const char* mnemonic = "";
};

ModRMOperand decodeModRM(DisasmContext& c, uint8_t modrm);

// Reads one operand's bytes and, with text, prints it. False: undecodable.
bool decodeOperand(DisasmContext& c, operand::Kind kind, const ModRMOperand& rm, bool last);

// A memory operand with the size word of `sizeClass`.
void printMemory(DisasmContext& c, const ModRMOperand& m, uint32_t sizeClass, SymbolHint hint);

}  // namespace ryx::disasm

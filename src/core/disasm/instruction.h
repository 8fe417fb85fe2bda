// The decoded instruction: everything decodeInstruction learns about the
// bytes at one position, filled in the same pass that reads them, with no
// allocation. The text is written from this record (instruction_text.h);
// analyses and tests read operands, sizes and targets here instead of
// parsing the text.
#pragma once
#include <cstdint>

#include "core/disasm/opcode_entry.h"

namespace ryx {

enum class OperandType : uint8_t {
  None = 0,
  Register,     // general register `reg` of size `size` (0 byte, 1 word, 2 dword)
  Memory,       // [base + index << scale + displacement], `segment` override
  Immediate,    // `value`, `size` its width (0 byte, 1 word, 2 dword)
  Relative,     // branch target `value`, a displayed address (image offset - delta)
  FarPointer,   // `selector`:`value`
  Segment,      // segment register `reg` (0 es ... 5 gs; 6 and 7 name none)
  Control,      // cr`reg`
  Debug,        // dr`reg`
  Test,         // tr`reg`
  Constant,     // the literal `value` (1 of the shifts by one, 3 of int 3)
  X87Register,  // st(`reg`); with `implicitTop` written as plain "st"
  Mmx,          // mm`reg`
  Vector,       // xmm`reg`, ymm`reg` (`size` 1), zmm`reg` (`size` 2)
  Mask          // k`reg`
};

// Register numbers in instruction-set order.
enum : uint8_t { kRegEax = 0, kRegEcx = 1, kRegEdx = 2, kRegEbx = 3, kRegEsp = 4, kRegEbp = 5, kRegEsi = 6, kRegEdi = 7 };

constexpr int8_t kNoSegmentOverride = -1;

// Filled whole by the decoder for the record's first operandCount operands;
// the others are left as they were (no time spent clearing them).
struct TOperand {
  OperandType type;
  // The opcode table's operand code (disasm::operand::Kind): it fixes the
  // text, e.g. whether an immediate is written signed or with a marker.
  uint8_t form;
  // Registers and immediates: 0 byte, 1 word, 2 dword. Memory operands: the
  // size class whose word the text writes (3 qword, 4 single, 5 double,
  // 6 tbyte, 8 none, 9 far, 12 xmmword, 13 ymmword, 14 zmmword).
  uint8_t size;
  uint8_t reg;
  // Immediate (sign-extended for the signed forms Is and Isb, else
  // zero-extended), branch target, far pointer offset, or the memory
  // operand's displacement (sign-extended), as read from the bytes.
  uint32_t value;
  // Memory: base register + 1 (with 16-bit addressing the r/m field + 1,
  // naming "bx+si", "bx+di", "bp+si", "bp+di", "si", "di", "bp", "bx"); 0 none.
  uint8_t base;
  uint8_t index;  // index register + 1; 0 none
  uint8_t scale;  // factor 1 << scale
  bool addr16;    // 16-bit addressing
  bool implicitTop;
  int8_t segment;         // memory: the override prefix's segment
  uint16_t selector;      // far pointer

  bool isMemory() const { return type == OperandType::Memory; }
};

// How the mnemonic is followed by blanks before the operands.
enum class MnemonicPad : uint8_t {
  ToColumn,  // prefix texts and mnemonic filled to column 6, or one blank
  Own,       // x87: the mnemonic alone filled to 6 characters, or one blank
  None       // x87 forms named by the r/m field: no blank at all
};

constexpr int kMaxInstructionOperands = 4;

// Filled whole by every decodeInstruction call (operands up to operandCount).
struct TInstruction {
  bool valid;                  // false: undecodable, shown as "db" and its first byte
  uint32_t length;             // bytes, prefixes included; 1 when undecodable
  uint8_t firstByte;

  // Prefixes: any number of bytes may stand before the opcode.
  uint32_t prefixCount;
  uint32_t lockCount;          // F0 bytes
  uint32_t locksBeforeRepeat;  // F0 bytes before the repeat prefix
  uint8_t repeat;              // F2, F3 or 0
  int8_t segment;              // the last segment override, 0 es ... 5 gs
  bool addr16;                 // address size after the 67 prefixes
  uint8_t opSize;              // operand size after prefixes and the row: 0 byte, 1 word, 2 dword

  bool twoByte;                // 0F opcode map
  uint8_t opcode;              // the last opcode byte
  uint8_t modrm;               // when the row reads one
  // The later instruction sets: a VEX prefix and its fields, and whether the
  // text writes a "v" before the mnemonic (the VEX form of an SSE row).
  bool vex;
  bool vexL;                   // 256-bit vectors
  bool vexW;
  uint8_t vexRegister;         // the vvvv register, not inverted
  bool vexNamed;
  uint8_t vectorLength;        // 0 128, 1 256, 2 512 bits
  // EVEX (AVX-512): the opmask register (0 none), zeroing-masking, the
  // element count of an embedded broadcast (0 none) and the rounding
  // (1 rn, 2 rd, 3 ru, 4 rz, 5 suppress-all-exceptions only; 0 none).
  bool evex;
  uint8_t opmask;
  bool zeroing;
  uint8_t broadcast;
  uint8_t rounding;
  // A compare's predicate immediate that the text writes in the mnemonic
  // (cmpltps, vpcmpnleub) instead of as the last operand; 0xFF: written as a number.
  uint8_t namedPredicate;
  const disasm::TMnemonic* mnemonic;  // from the opcode tables; "db" when undecodable
  char sizeLetter;             // 'b', 'w' or 'd' of the one-byte string instructions
  MnemonicPad pad;

  uint8_t operandCount;
  TOperand operands[kMaxInstructionOperands];

  // The decoding inputs the text depends on.
  bool code16;
  int32_t addressDelta;

  const TOperand* branch() const {
    for (int i = 0; i < operandCount; ++i)
      if (operands[i].type == OperandType::Relative || operands[i].type == OperandType::FarPointer)
        return &operands[i];
    return nullptr;
  }
};

}  // namespace ryx

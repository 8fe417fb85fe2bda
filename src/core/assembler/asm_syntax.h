// The assembler's reading of one instruction line, in the syntax the listing
// prints: prefix words, the mnemonic, operands separated by ",". Numbers are
// hexadecimal (as the listing writes them, with an optional "0x" prefix or
// "h" suffix); a decimal number ends in a dot ("10."). The listing's 16-bit
// numbers carry a lower-case segment letter in front ("d1234"): a word of
// such a letter and exactly four hex digits is read as that 16-bit number.
// The same reader takes the user's text and the decoder's, so that the two
// compare as parsed lines.
#pragma once
#include <cstdint>
#include <string>

namespace ryx::assembler {

// Register classes; `number` is the register's encoding.
enum class RegClass : uint8_t { Gen8, Gen16, Gen32, Segment, Control, Debug, Test, StackTop, Stack };

struct TAsmRegister {
  RegClass cls;
  uint8_t number;
};

constexpr int kNoSizeWord = -1;
constexpr int kMaxMemoryRegisters = 2;
constexpr int kMaxLineOperands = 3;
constexpr int kMaxLinePrefixes = 4;

enum class AsmOperandType : uint8_t { Register, Memory, Number, FarPointer };

struct TAsmOperand {
  AsmOperandType type;
  TAsmRegister reg;      // Register
  uint32_t value;        // Number; Memory displacement; FarPointer offset
  uint8_t digits;        // Number: the digits it was written with
  uint16_t selector;     // FarPointer
  // Memory: the size word as the decoder's size classes number them
  // (0 byte ... 6 tbyte, 9 far), or kNoSizeWord; the segment override
  // (0 es ... 5 gs) or -1; up to two registers with their factors.
  int sizeWord;
  int segment;
  int registerCount;
  TAsmRegister registers[kMaxMemoryRegisters];
  uint8_t factors[kMaxMemoryRegisters];  // 1, 2, 4 or 8
  bool letterNumber;     // Number, Memory: written in the listing's 16-bit notation ("d1234")
  // Number: written with a minus; Memory: a displacement whose terms add up
  // below 0. `value` then holds the two's complement, which a narrower field
  // may take sign-extended; any other number must fit the field as it is.
  bool negative;
};

struct TAsmLine {
  int prefixCount = 0;
  uint8_t prefixes[kMaxLinePrefixes] = {};  // F0, F2, F3 in the order written
  std::string mnemonic;
  int operandCount = 0;
  TAsmOperand operands[kMaxLineOperands] = {};
};

// Reads `text` into `line`; an empty string on success, else the reason.
std::string parseLine(const char* text, TAsmLine& line);

}  // namespace ryx::assembler

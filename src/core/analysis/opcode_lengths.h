// Lengths of 32-bit instructions, learnt from the decoder once per opcode
// form instead of decoded at every position. Without prefixes the operand
// and address sizes are fixed, and the decoder's reads after the opcode
// follow from the opcode row, the ModRM byte and, for a SIB without a
// displacement from ModRM, whether the SIB base is 5 (a 32-bit displacement):
// no other byte decides a length or whether the instruction is undecodable.
// So the opcode bytes, the byte after them and that SIB case key the length;
// one-byte opcodes without a ModRM byte key it alone, which keeps the table
// that is met often small. Instructions with prefixes are decoded each time,
// a long run of prefixes read once.
#pragma once
#include <cstdint>
#include <vector>

#include "core/disasm/decoder.h"

namespace ryx {

class TOpcodeLengths {
 public:
  // Length of the instruction at p, as decodeInstruction(DISASM_LENGTH)
  // finds it in 32-bit code; p must have 16 readable bytes after the
  // instruction's first byte.
  uint32_t lengthAt(const uint8_t* p);

 private:
  // Keys: the opcode map (one byte, or two after 0F), the opcode, and the
  // byte after it, or for the 8 ModRM values that take a SIB without a
  // displacement, the reg field in one of 8 more slots when the SIB base is 5.
  static constexpr uint32_t kSlots = 256 + 8;
  static uint32_t key(const uint8_t* opcode, bool twoByte);

  std::vector<uint8_t> lengths_ = std::vector<uint8_t>(2 * 256 * kSlots, 0);  // 0: not learnt yet
  uint8_t byOpcode_[256] = {};  // the opcodes without ModRM; 0: not learnt yet
  TPrefixRun prefixRun_;
};

}  // namespace ryx

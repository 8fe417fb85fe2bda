// What the scan needs of a 32-bit instruction without decoding it: its
// length, whether it is a jump/call reference and whether it can hold an
// identifier operand, learnt from the decoder once per opcode form instead
// of decoded at every position. Without prefixes the operand and address
// sizes are fixed, and the decoder's reads after the opcode follow from the
// opcode row, the ModRM byte and, for a SIB without a displacement from
// ModRM, whether the SIB base is 5 (a 32-bit displacement): no other byte
// decides a length, the mnemonic, the kinds of operands or whether the
// instruction is undecodable. So the opcode bytes, the byte after them and
// that SIB case key the form; one-byte opcodes without a ModRM byte key it
// alone, which keeps the table that is met often small. Instructions with
// prefixes are decoded each time, a long run of prefixes read once.
#pragma once
#include <cstdint>
#include <vector>

#include "core/disasm/decoder.h"

namespace ryx {

class TOpcodeForm {
 public:
  TOpcodeForm() = default;
  explicit TOpcodeForm(const TInstruction& insn);

  // False for instructions with prefixes: only a decode tells about them.
  bool known() const { return bits_ != 0; }
  uint32_t length() const { return bits_ & kLengthBits; }
  // isCodeReference holds for every instruction of the form.
  bool reference() const { return bits_ & kReference; }
  // Some instruction of the form has identifier operands (id_operands.h).
  bool mayHoldIds() const { return bits_ & kMayHoldIds; }

 private:
  // Unprefixed instructions are at most 12 bytes long.
  static constexpr uint8_t kLengthBits = 0x0F, kReference = 0x10, kMayHoldIds = 0x20;
  uint8_t bits_ = 0;
};

class TOpcodeForms {
 public:
  explicit TOpcodeForms(TInstructionSet set = TInstructionSet::Classic) : set_(set) {}
  TInstructionSet set() const { return set_; }

  // The form of the instruction at p; p must have 16 readable bytes after
  // the instruction's first byte.
  TOpcodeForm formAt(const uint8_t* p) {
    TOpcodeForm form;
    switch (kRows.row[p[0]]) {
      case Row::kPrefix: return form;
      case Row::kWithoutModRM: form = byOpcode_[p[0]]; break;
      case Row::kModRM: form = forms_[key(p, false)]; break;
      case Row::kTwoByte: form = forms_[key(p + 1, true)]; break;
    }
    return form.known() ? form : learn(p);
  }
  // Length of the instruction at p, as decodeInstruction(DISASM_LENGTH)
  // finds it in 32-bit code (the same readable bytes).
  uint32_t lengthAt(const uint8_t* p) {
    const TOpcodeForm form = formAt(p);
    return form.known() ? form.length() : prefixedLength(p);
  }

 private:
  // How the first byte keys the form.
  enum class Row : uint8_t { kPrefix, kWithoutModRM, kModRM, kTwoByte };
  struct Rows {
    Row row[256] = {};
    constexpr Rows();
  };
  static const Rows kRows;

  // Keys: the opcode map (one byte, or two after 0F), the opcode, and the
  // byte after it, or for the 8 ModRM values that take a SIB without a
  // displacement, the reg field in one of 8 more slots when the SIB base is 5.
  static constexpr uint32_t kSlots = 256 + 8;
  static uint32_t key(const uint8_t* opcode, bool twoByte) {
    const uint8_t modrm = opcode[1];
    const bool sibDisplacement = (modrm & 0xC7) == 0x04 && (opcode[2] & 7) == 5;
    const uint32_t slot = sibDisplacement ? 256 + (modrm >> 3 & 7) : modrm;
    return ((twoByte ? 256 : 0) + opcode[0]) * kSlots + slot;
  }
  // Decodes the unprefixed instruction at p and keeps its form.
  TOpcodeForm learn(const uint8_t* p);
  uint32_t prefixedLength(const uint8_t* p);

  // Forms not known yet are learnt on first use.
  std::vector<TOpcodeForm> forms_ = std::vector<TOpcodeForm>(2 * 256 * kSlots);
  TOpcodeForm byOpcode_[256];  // the opcodes without ModRM
  TPrefixRun prefixRun_;
  TInstructionSet set_;
};

}  // namespace ryx

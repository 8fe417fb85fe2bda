/*
 * Caches 32-bit instruction lengths per opcode key: prefixed instructions are decoded every time,
 * the others are decoded once per key and then read from lengths_.
 */
#include "core/analysis/opcode_lengths.h"

#include "core/disasm/decoder.h"

namespace ryx {
namespace {

// The bytes the decoder reads as prefixes (segment, size, lock, repeat).
constexpr bool isPrefix(uint8_t b) {
  return b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65 || b == 0x66 || b == 0x67 ||
         b == 0xF0 || b == 0xF2 || b == 0xF3;
}

uint32_t decodedLength(const uint8_t* p) {
  const uint8_t* q = p;
  decodeInstruction(q, DISASM_LENGTH, p, 0, nullptr, 0, false);
  return uint32_t(q - p);
}

}  // namespace

// Example: 8B 04 25 (ModRM 04h, SIB base 5) takes slot 256, 8B 44 24 takes slot 44h, and after 0F
// the row is 256 plus the second byte.
uint32_t TOpcodeLengths::key(const uint8_t* opcode, bool twoByte) {
  const uint8_t modrm = opcode[1];
  const bool sibDisplacement = (modrm & 0xC7) == 0x04 && (opcode[2] & 7) == 5;
  const uint32_t slot = sibDisplacement ? 256 + (modrm >> 3 & 7) : modrm;
  return ((twoByte ? 256 : 0) + opcode[0]) * kSlots + slot;
}

uint32_t TOpcodeLengths::lengthAt(const uint8_t* p) {
  if (isPrefix(p[0])) return decodedLength(p);
  const bool twoByte = p[0] == 0x0F;
  uint8_t& known = lengths_[key(twoByte ? p + 1 : p, twoByte)];
  // A stored 0 means the slot has not been learnt yet.
  if (!known) known = uint8_t(decodedLength(p));
  return known;
}

}  // namespace ryx

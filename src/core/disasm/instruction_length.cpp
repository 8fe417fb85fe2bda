// instructionLength: the length of an unprefixed 32-bit instruction from two
// small tables, and a full decode for everything else. The tables are not
// written by hand: they are learnt once from the decoder itself, by decoding
// every opcode in each ModRM form over zero bytes, so they cannot disagree
// with it. An opcode (or an opcode and ModRM form) whose decodes do not follow
// the plain pattern (length = opcode + ModRM part + a fixed tail) is left to
// the decoder.
#include <algorithm>
#include <initializer_list>

#include "core/disasm/decoder.h"

namespace ryx {
namespace {

// Bytes the decoder reads as prefixes, and opcodes whose length depends on
// more than their ModRM byte: C4/C5 (VEX) and 62 (EVEX) with a register
// ModRM, and the three-byte maps after 0F 38 / 0F 3A.
bool isPrefix(uint8_t b) {
  return b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65 || b == 0x66 || b == 0x67 ||
         b == 0xF0 || b == 0xF2 || b == 0xF3;
}
bool leftToDecoder(uint32_t map, uint8_t op) {
  if (map == 0) return isPrefix(op) || op == 0x0F || op == 0x62 || op == 0xC4 || op == 0xC5;
  return op == 0x38 || op == 0x3A;
}

// Bytes a memory ModRM reads after itself in 32-bit addressing, without the
// SIB base 5 case (four more bytes when mod is 0).
constexpr uint8_t memoryBytes(uint8_t modrm) {
  const uint8_t mod = modrm >> 6, rm = modrm & 7;
  const uint8_t sib = rm == 4 ? 1 : 0;
  if (mod == 0) return uint8_t(sib + (rm == 5 ? 4 : 0));
  return uint8_t(sib + (mod == 1 ? 1 : 4));
}
uint32_t modrmBytes(uint8_t modrm, uint8_t sib) {
  if (modrm >= 0xC0) return 0;
  return memoryBytes(modrm) + ((modrm & 0xC7) == 0x04 && (sib & 7) == 5 ? 4u : 0u);
}

// Per opcode map (one byte, 0F) and opcode: 0 = ask the decoder; below
// kHasModRM the length from the opcode byte on; with kHasModRM the low bits
// pick a row of `tails`.
constexpr uint8_t kHasModRM = 0x80;
// Per ModRM form: the bytes after the ModRM part, memory forms by reg field
// first, then register forms; kDecode = ask the decoder.
constexpr uint8_t kDecode = 0xFF;
constexpr uint32_t kTailRows = 127;

struct LengthTables {
  uint8_t opcode[2][256] = {};
  uint8_t tails[kTailRows][16] = {};
  uint32_t tailRows = 0;
};

// Decoding at a copy of `bytes` over zeros: the length, 0 when undecodable.
struct Probe {
  TInstructionSet set;
  uint8_t bytes[32] = {};
  uint32_t opcodeBytes = 0;  // 0F and the opcode

  uint32_t length(std::initializer_list<uint8_t> after) {
    uint8_t* p = bytes + opcodeBytes;
    for (uint8_t b : after) *p++ = b;
    TInstruction insn;
    decodeInstruction(bytes, bytes, 0, false, set, insn);
    std::fill(bytes + opcodeBytes, bytes + sizeof bytes, 0);
    return insn.valid ? insn.length : 0;
  }
};

// The tail of every ModRM form of one opcode; kDecode where it is not one
// fixed count. Memory forms are tried with each size of displacement and a
// SIB byte with either base, register forms with every r/m (some rows name
// an instruction by the whole ModRM byte).
void learnTails(Probe& probe, uint8_t (&tails)[16]) {
  struct MemoryForm {
    uint8_t modrm, sib;
  };
  static constexpr MemoryForm kMemoryForms[] = {{0x00, 0x00}, {0x04, 0x05}, {0x44, 0x00}, {0x85, 0x00}, {0x05, 0x00}};
  const uint32_t head = probe.opcodeBytes + 1;
  constexpr uint32_t kNoneYet = 0x100;
  // The tail of a decode of n bytes whose ModRM part took `modrmPart`;
  // kDecode when undecodable or when it differs from the forms' before.
  auto sameTail = [head](uint32_t n, uint32_t modrmPart, uint32_t tail) {
    if (!n || n < head + modrmPart) return uint32_t(kDecode);
    const uint32_t t = n - head - modrmPart;
    return tail == kNoneYet || t == tail ? t : uint32_t(kDecode);
  };
  for (uint8_t reg = 0; reg < 8; ++reg) {
    const uint8_t r = uint8_t(reg << 3);
    uint32_t tail = kNoneYet;
    for (const MemoryForm& f : kMemoryForms) {
      const uint8_t modrm = uint8_t(f.modrm | r);
      tail = sameTail(probe.length({modrm, f.sib}), modrmBytes(modrm, f.sib), tail);
      if (tail == kDecode) break;
    }
    tails[reg] = uint8_t(tail);
    tail = kNoneYet;
    for (uint8_t rm = 0; rm < 8 && tail != kDecode; ++rm) tail = sameTail(probe.length({uint8_t(0xC0 | r | rm)}), 0, tail);
    tails[8 + reg] = uint8_t(tail);
  }
}

// A fixed length whatever byte follows the opcode; 0 when it differs.
uint32_t lengthWithoutModRM(Probe& probe) {
  uint32_t length = 0;
  for (uint8_t next : {0x00, 0x04, 0x05, 0x40, 0x80, 0xC0, 0xFF}) {
    const uint32_t n = probe.length({next, 0x05});
    if (!n || (length && n != length)) return 0;
    length = n;
  }
  return length;
}

uint8_t learnOpcode(LengthTables& t, TInstructionSet set, uint32_t map, uint8_t op) {
  if (leftToDecoder(map, op)) return 0;
  Probe probe{set};
  if (map) probe.bytes[probe.opcodeBytes++] = 0x0F;
  probe.bytes[probe.opcodeBytes++] = op;
  if (const uint32_t n = lengthWithoutModRM(probe)) return uint8_t(n - map);
  uint8_t tails[16];
  learnTails(probe, tails);
  if (std::all_of(std::begin(tails), std::end(tails), [](uint8_t x) { return x == kDecode; })) return 0;
  for (uint32_t i = 0; i < t.tailRows; ++i)
    if (std::equal(std::begin(tails), std::end(tails), t.tails[i])) return uint8_t(kHasModRM | i);
  if (t.tailRows == kTailRows) return 0;
  std::copy(std::begin(tails), std::end(tails), t.tails[t.tailRows]);
  return uint8_t(kHasModRM | t.tailRows++);
}

LengthTables learnTables(TInstructionSet set) {
  LengthTables t;
  for (uint32_t map = 0; map < 2; ++map)
    for (uint32_t op = 0; op < 256; ++op) t.opcode[map][op] = learnOpcode(t, set, map, uint8_t(op));
  return t;
}

// Learnt on first use, each set apart: a program that decodes with one set
// does not pay for the other.
const LengthTables& tables(TInstructionSet set) {
  if (set == TInstructionSet::Modern) {
    static const LengthTables modern = learnTables(TInstructionSet::Modern);
    return modern;
  }
  static const LengthTables classic = learnTables(TInstructionSet::Classic);
  return classic;
}

uint32_t decodedLength(const uint8_t* pos, bool code16, TInstructionSet set) {
  TInstruction insn;
  return decodeInstruction(pos, pos, 0, code16, set, insn);
}

}  // namespace

uint32_t instructionLength(const uint8_t* pos, bool code16, TInstructionSet set) {
  if (code16) return decodedLength(pos, code16, set);
  const LengthTables& t = tables(set);
  const uint32_t map = pos[0] == 0x0F;
  const uint8_t* op = pos + map;
  const uint8_t entry = t.opcode[map][*op];
  if (entry && !(entry & kHasModRM)) return map + entry;
  if (entry) {
    const uint8_t modrm = op[1];
    const uint8_t tail = t.tails[entry & ~kHasModRM][(modrm >= 0xC0 ? 8 : 0) + (modrm >> 3 & 7)];
    if (tail != kDecode) return map + 2 + modrmBytes(modrm, op[2]) + tail;
  }
  return decodedLength(pos, code16, set);
}

}  // namespace ryx

/*
 * Builds random x86 instructions class by class for the differential tests, and sets each
 * instruction's registers and test memory so that any memory operand lands inside the data, low or
 * stack region of TTestMemory. A generator appends bytes through Builder, edits the caller's
 * TCpuState and TTestMemory in place, and reports the flags its result leaves undefined so those
 * can be masked. TForms::SameIn64 ("native") limits the output to register forms without ESP,
 * LOCK, 0x82 or 40-4F, and the generators rely on randomState having put ESP mid-stack. hexBytes
 * and stateText format a case for messages.
 */
#include "random_instructions.h"

#include <cstdio>

#include "core/cpu/alu.h"

namespace ryx::cpu::test {

namespace {

// Values at the sign and width boundaries of bytes, words and dwords, where carries, overflows and
// sign extensions change.
constexpr uint32_t EdgeValues[] = {0,          1,          2,          0x7F,       0x80,       0xFF,
                                   0x100,      0x7FFF,     0x8000,     0xFFFF,     0x10000,    0x7FFFFFFF,
                                   0x80000000, 0xFFFFFFFF, 0xFFFFFF80, 0xFFFF8000, 0x0000FF00, 0x00FF00FF};

// Uniform in [0, n - 1], so n must be at least 1.
uint32_t below(std::mt19937& rng, uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
bool coin(std::mt19937& rng) { return rng() & 1; }

// Each case has odds of one in four: an edge value, an edge value under random upper 16 bits, a
// small value 0 to 63 (counts, bit offsets), or any 32-bit value.
uint32_t randomValue(std::mt19937& rng) {
  switch (below(rng, 4)) {
    case 0: return EdgeValues[below(rng, sizeof EdgeValues / sizeof EdgeValues[0])];
    case 1: return (rng() & 0xFFFF0000u) | EdgeValues[below(rng, sizeof EdgeValues / sizeof EdgeValues[0])];
    case 2: return below(rng, 64);
    default: return rng();
  }
}

// Little-endian: put(b, 0x1234, 2) appends 34 12; size 0 appends nothing.
void put(std::vector<uint8_t>& b, uint32_t v, int size) {
  for (int i = 0; i < size; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Builds one instruction: prefixes, opcode, ModRM operand, immediate.
struct Builder {
  // These fields are references, so register and memory rigging lands in the state the instruction
  // will run from.
  std::mt19937& rng;
  TCpuState& cpu;
  TTestMemory& memory;
  TForms forms;
  TRandomInstruction out;
  // Set by rm, so a caller can seed the operand's bytes after choosing it.
  uint8_t* operand = nullptr;  // the last memory operand's bytes, or null for a register

  bool native() const { return forms == TForms::SameIn64; }

  // Operand size 1, 2 or 4; emits 66 for 2.
  int size(bool allowByte = true) {
    // With a byte allowed, 1 << {0, 1, 2} gives 1, 2 or 4; without one, 2 << {0, 1} gives 2 or 4.
    int s = allowByte ? 1 << below(rng, 3) : 2 << below(rng, 2);
    if (s == 2) out.bytes.push_back(0x66);
    return s;
  }
  // A register number for an operand of that size; never ESP natively.
  int reg(int size) {
    // Number 4 is ESP only for word and dword operands; as a byte it is AH and stays allowed. The
    // native harness runs on the host stack and never loads ESP.
    for (;;) {
      int r = int(below(rng, 8));
      if (!(native() && size > 1 && r == 4)) return r;
    }
  }
  // ModRM with the given reg field and a register or memory r/m of accessSize.
  void rm(int regField, int accessSize, bool allowRegister = true, bool allowMemory = true) {
    // Native runs map no guest memory, so every r/m is a register.
    if (native()) allowMemory = false;
    if (allowRegister && (!allowMemory || coin(rng))) {
      operand = nullptr;
      // An accessSize of 0 picks the register as for a dword.
      out.bytes.push_back(uint8_t(0xC0 | regField << 3 | reg(accessSize ? accessSize : 4)));
      return;
    }
    // The address is at most 4 bytes below the data end, so a dword operand fits.
    uint32_t address = TTestMemory::DataBase + below(rng, TTestMemory::Size - 4);
    operand = memory.data + (address - TTestMemory::DataBase);
    // Half the time the operand gets a value biased toward edge values instead of random bytes.
    if (coin(rng)) {
      uint32_t v = randomValue(rng);
      for (int i = 0; i < 4; ++i) memory.data[address - TTestMemory::DataBase + i] = uint8_t(v >> (8 * i));
    }
    switch (below(rng, 3)) {
      case 0:  // absolute, as the tracer rewrites every operand
        out.bytes.push_back(uint8_t(0x05 | regField << 3));
        put(out.bytes, address, 4);
        break;
      case 1: {  // [base + disp8]
        int base = reg(4);
        // rm 100 with mod 01 would mean a SIB byte follows, so EBX replaces it.
        if (base == 4) base = 3;
        int8_t disp = int8_t(rng());
        // Base is set so that base + disp8 equals the address; disp -3 makes base = address + 3.
        cpu.regs[base] = address - uint32_t(int32_t(disp));
        out.bytes.push_back(uint8_t(0x40 | regField << 3 | base));
        out.bytes.push_back(uint8_t(disp));
        break;
      }
      default: {  // [base + index * scale + disp32]
        int base = int(below(rng, 8)), index;
        // SIB base 4 is ESP, which must stay in the stack, so EAX replaces it.
        if (base == 4) base = 0;
        do index = int(below(rng, 8));
        while (index == 4 || index == base);
        uint32_t scale = below(rng, 4);
        uint32_t disp = rng();
        cpu.regs[index] = below(rng, 256);
        // Chosen so base + (index << scale) + disp wraps modulo 2^32 to the address; the index is
        // kept small at 0 to 255.
        cpu.regs[base] = address - (cpu.regs[index] << scale) - disp;
        // 0x84 is mod 10 with rm 100: a SIB byte and a disp32 follow.
        out.bytes.push_back(uint8_t(0x84 | regField << 3));
        out.bytes.push_back(uint8_t(scale << 6 | index << 3 | base));
        put(out.bytes, disp, 4);
        break;
      }
    }
  }
  // Size 0 emits no bytes, which lea uses for "no displacement".
  void imm(int size) { put(out.bytes, randomValue(rng), size); }
  void op(uint8_t b) { out.bytes.push_back(b); }
  // The opcode with the byte/word bit for an operand of size s.
  void opSized(uint8_t base, int s) { op(uint8_t(s == 1 ? base : base | 1)); }
};

// operation << 3 picks ADD, OR, ADC, SBB, AND, SUB, XOR or CMP. Form 0 adds 0 for r/m,reg, form 1
// adds 2 for reg,r/m, and form 2 uses +4 for AL/eAX with an immediate.
TRandomInstruction alu(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  int s = b.size();
  int operation = int(below(rng, 8));
  int form = int(below(rng, 3));  // r/m,reg  reg,r/m  acc,imm
  if (form == 2) {
    b.opSized(uint8_t(operation << 3 | 4), s);
    b.imm(s);
  } else {
    b.opSized(uint8_t(operation << 3 | form << 1), s);
    b.rm(b.reg(s), s);
  }
  // OR, AND and XOR leave AF undefined.
  if (operation == 1 || operation == 4 || operation == 6) b.out.undefinedFlags = FlagAF;
  return b.out;
}

TRandomInstruction immediateGroup(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  int s = b.size();
  int operation = int(below(rng, 8));
  // 0x82 is the byte alias that does not exist in 64-bit mode. For wider operands, 0x83 takes a
  // sign-extended imm8.
  uint8_t op = s == 1 ? (!b.native() && coin(rng) ? 0x82 : 0x80) : (coin(rng) ? 0x81 : 0x83);
  b.op(op);
  b.rm(operation, s);
  b.imm(op == 0x81 ? s : 1);
  if (operation == 1 || operation == 4 || operation == 6) b.out.undefinedFlags = FlagAF;
  return b.out;
}

// 0x69 takes a full-size immediate, 0x6B an imm8; IMUL leaves SF, ZF, AF and PF undefined.
TRandomInstruction immediateMultiply(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  int s = b.size(false);
  bool wide = coin(rng);
  b.op(wide ? 0x69 : 0x6B);
  b.rm(b.reg(s), s);
  b.imm(wide ? s : 1);
  b.out.undefinedFlags = FlagSF | FlagZF | FlagAF | FlagPF;
  return b.out;
}

// The flags a shift or rotate by `count` leaves undefined.
uint32_t shiftUndefined(int operation, uint32_t count, int size) {
  // Only the low five bits count, and a count of 0 changes no flags. OF is defined only for a
  // count of 1. The shifts (operations 4 to 7) leave AF undefined, and SHL, SHR and SAL also leave
  // CF undefined once the count reaches the width: a byte shifted by 8 or more.
  count &= 0x1F;
  if (count == 0) return 0;
  uint32_t undefined = count == 1 ? 0 : FlagOF;
  if (operation >= 4) undefined |= FlagAF;
  if ((operation == 4 || operation == 5 || operation == 6) && count >= uint32_t(8 * size)) undefined |= FlagCF;
  return undefined;
}

TRandomInstruction shiftGroup(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  int s = b.size();
  int operation = int(below(rng, 8));
  int form = int(below(rng, 3));  // imm8, 1, CL
  // C0 takes an imm8, D0 shifts by 1 and D2 shifts by CL.
  b.opSized(form == 0 ? 0xC0 : form == 1 ? 0xD0 : 0xD2, s);
  // CL is set first: a memory operand may still take ECX for its address.
  cpu.regs[1] = (cpu.regs[1] & ~0xFFu) | (below(rng, 4) ? below(rng, 40) : rng() & 0xFF);
  b.rm(operation, s);
  // Read after rm, which may have rewritten ECX as a base or index, so the undefined flags follow
  // the CL the instruction really uses.
  uint32_t count = form == 1 ? 1 : cpu.regs[1] & 0xFF;
  if (form == 0) {
    // Three times in four the count is 0 to 39, which covers both sides of each width; otherwise
    // it is any byte.
    count = below(rng, 4) ? below(rng, 40) : rng() & 0xFF;
    b.op(uint8_t(count));
  }
  b.out.undefinedFlags = shiftUndefined(operation, count, s);
  return b.out;
}

TRandomInstruction pushes(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  int s = b.size(false);
  // 50+r pushes a register, 68 an immediate of the operand size, 6A an imm8, FF /6 an r/m and 9C
  // the flags.
  switch (below(rng, 5)) {
    case 0: b.op(uint8_t(0x50 + below(rng, 8))); break;
    case 1: b.op(0x68); b.imm(s); break;
    case 2: b.op(0x6A); b.imm(1); break;
    case 3: b.op(0xFF); b.rm(6, s); break;
    default: b.op(0x9C); break;
  }
  return b.out;
}

TRandomInstruction pops(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  int s = b.size(false);
  // Host pointer to the current stack top; valid only while ESP lies in the stack region, as
  // randomState leaves it.
  uint8_t* top = memory.stack + (cpu.regs[4] - TTestMemory::StackBase);
  switch (below(rng, 3)) {
    // 58+r includes POP ESP, and 8F /0 pops into an r/m.
    case 0: b.op(uint8_t(0x58 + below(rng, 8))); break;
    case 1: b.op(0x8F); b.rm(0, s, true, true); break;
    default:
      // Never load the trap flag: the arithmetic flags, DF, and bits that must not load.
      b.op(0x9D);
      // 0xD5 keeps CF, PF, AF, ZF and SF random, and 0x28 sets bits 3 and 5.
      top[0] = uint8_t((rng() & 0xD5) | 0x28);
      // Only DF and OF come out random here; TF and IF in this byte are clear. Higher bytes keep
      // what randomMemory put there.
      top[1] = uint8_t(rng() & 0x0C);
      break;
  }
  return b.out;
}

TRandomInstruction immediateTestsAndMoves(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  int s = b.size();
  switch (below(rng, 4)) {
    // A8 is TEST with an accumulator and immediate, B0+r/B8+r is MOV reg,imm, F6 is the TEST group
    // and C6 /0 is MOV r/m,imm.
    case 0: b.opSized(0xA8, s); b.imm(s); b.out.undefinedFlags = FlagAF; break;
    case 1: b.op(uint8_t((s == 1 ? 0xB0 : 0xB8) + b.reg(s))); b.imm(s); break;
    case 2:
      // TEST's /1 alias runs on the real CPU only: Unicorn does not decode it.
      b.opSized(0xF6, s);
      b.rm(b.native() ? int(below(rng, 2)) : 0, s);
      b.imm(s);
      b.out.undefinedFlags = FlagAF;
      break;
    default: b.opSized(0xC6, s); b.rm(0, s); b.imm(s); break;
  }
  return b.out;
}

TRandomInstruction readForms(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  int s = b.size();
  switch (below(rng, 3)) {
    // 84 is TEST r/m,reg, 8A is MOV reg,r/m, and the F6 group's fields 4 to 7 are MUL, IMUL, DIV
    // and IDIV.
    case 0: b.opSized(0x84, s); b.rm(b.reg(s), s); b.out.undefinedFlags = FlagAF; break;
    case 1: b.opSized(0x8A, s); b.rm(b.reg(s), s); break;
    default: {
      int operation = 4 + int(below(rng, 4));
      if (operation >= 6 && coin(rng)) {
        // Mostly quotients that fit: a small high half of the dividend.
        cpu.regs[2] = below(rng, 3) == 0 ? 0xFFFFFFFF : below(rng, 4);
        // A byte divide's dividend is AX; clearing AH keeps it under 256.
        if (s == 1) cpu.regs[0] &= 0xFFFF00FF;
      }
      b.opSized(0xF6, s);
      b.rm(operation, s);
      // MUL and IMUL leave SF, ZF, AF and PF undefined, while DIV and IDIV leave every arithmetic
      // flag undefined.
      b.out.undefinedFlags = operation < 6 ? FlagSF | FlagZF | FlagAF | FlagPF : FlagsArith;
      break;
    }
  }
  return b.out;
}

TRandomInstruction writeForms(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  int s = b.size();
  switch (below(rng, 4)) {
    // 86 is XCHG, 88 is MOV r/m,reg, F6 /2 and /3 are NOT and NEG, and FE/FF /0 and /1 are INC and
    // DEC.
    case 0: b.opSized(0x86, s); b.rm(b.reg(s), s); break;
    case 1: b.opSized(0x88, s); b.rm(b.reg(s), s); break;
    case 2: b.opSized(0xF6, s); b.rm(2 + int(below(rng, 2)), s); break;
    default: b.opSized(0xFE, s); b.rm(int(below(rng, 2)), s); break;
  }
  return b.out;
}

TRandomInstruction setcc(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  b.op(0x0F);
  b.op(uint8_t(0x90 + below(rng, 16)));
  // SETcc ignores its reg field, so any value there must still work.
  b.rm(int(below(rng, 8)), 1);
  return b.out;
}

// IMUL, MOVZX, MOVSX, CMOVcc, BSF, BSR.
TRandomInstruction twoByteReads(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  // AF is IMUL, B6/B7 MOVZX, BE/BF MOVSX, BC/BD BSF/BSR, and 0x40 stands for the sixteen CMOVcc
  // opcodes 40 to 4F.
  static constexpr uint8_t Opcodes[] = {0xAF, 0xB6, 0xB7, 0xBE, 0xBF, 0xBC, 0xBD, 0x40};
  int s = b.size(false);
  uint8_t op = Opcodes[below(rng, 8)];
  if (op == 0x40) op = uint8_t(op + below(rng, 16));
  b.op(0x0F);
  b.op(op);
  // MOVZX and MOVSX read a byte or word source whatever the destination size.
  b.rm(b.reg(s), op == 0xB6 || op == 0xBE ? 1 : op == 0xB7 || op == 0xBF ? 2 : s);
  if (op == 0xAF) b.out.undefinedFlags = FlagSF | FlagZF | FlagAF | FlagPF;
  // BSF and BSR leave every arithmetic flag but ZF undefined.
  if (op == 0xBC || op == 0xBD) b.out.undefinedFlags = FlagCF | FlagOF | FlagSF | FlagAF | FlagPF;
  return b.out;
}

TRandomInstruction lea(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  // Only for a possible 66 prefix; LEA writes a register of that size.
  b.size(false);
  // Any memory ModRM, SIB and displacement: LEA touches no memory.
  const bool address16 = coin(rng);
  if (address16) b.op(0x67);
  b.op(0x8D);
  // Any memory ModRM with its SIB and displacement: LEA touches no memory.
  uint8_t modrm = uint8_t(rng());
  // Mod 11 would be a register operand, which LEA refuses, so it is replaced by mod 0, 1 or 2.
  if ((modrm & 0xC0) == 0xC0) modrm = uint8_t((modrm & 0x3F) | below(rng, 3) << 6);
  b.op(modrm);
  const int mod = modrm >> 6, rm = modrm & 7;
  int displacement;
  if (address16) {
    // In 16-bit addressing, mod 1 takes a disp8, mod 2 a disp16, and mod 0 with rm 6 a bare
    // disp16.
    displacement = mod == 1 ? 1 : mod == 2 || (mod == 0 && rm == 6) ? 2 : 0;
  } else {
    int base = rm;
    if (rm == 4) {
      uint8_t sib = uint8_t(rng());
      b.op(sib);
      base = sib & 7;
    }
    // In 32-bit addressing, mod 0 with base 5 (directly or through the SIB) means a disp32 with no
    // base register.
    displacement = mod == 1 ? 1 : mod == 2 || (mod == 0 && base == 5) ? 4 : 0;
  }
  b.imm(displacement);
  return b.out;
}

TRandomInstruction oneByte(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  // CBW/CWDE, CWD/CDQ, SAHF, LAHF, CLC, STC, CLD and STD.
  static constexpr uint8_t Plain[] = {0x98, 0x99, 0x9E, 0x9F, 0xF8, 0xF9, 0xFC, 0xFD};
  int s = b.size(false);
  // Kind 2 (INC and DEC, 40 to 4F) is left out natively, since those bytes are REX prefixes in
  // 64-bit mode.
  uint32_t kind = below(rng, b.native() ? 2 : 3);
  if (kind == 0) {
    b.op(Plain[below(rng, 8)]);
  } else if (kind == 1) {
    // 90+r is XCHG eAX with a register; r = 0 is NOP.
    b.op(uint8_t(0x90 + b.reg(s)));
  } else {
    b.op(uint8_t(0x40 + below(rng, 16)));
  }
  // 0x2800 is AH bits 3 and 5; flipping them at random shows whether SAHF ignores them.
  if (b.out.bytes.back() == 0x9E) cpu.regs[0] ^= rng() & 0x2800;  // bits 3 and 5 must not load
  return b.out;
}

// DAA DAS AAA AAS AAM AAD (base 10, the one the decoder reads), with their
// AF and CF inputs random.
TRandomInstruction decimalAdjusts(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  static constexpr uint8_t Opcodes[] = {0x27, 0x2F, 0x37, 0x3F, 0xD4, 0xD5};
  // Each entry lines up with the opcode at the same index above.
  static constexpr uint32_t Undefined[] = {FlagOF, FlagOF, FlagOF | FlagSF | FlagZF | FlagPF,
                                           FlagOF | FlagSF | FlagZF | FlagPF, FlagOF | FlagAF | FlagCF,
                                           FlagOF | FlagAF | FlagCF};
  const uint32_t kind = below(rng, 6);
  b.op(Opcodes[kind]);
  // AAM and AAD take their base as an immediate; here it is always 10.
  if (kind >= 4) b.op(10);
  // AL of 0 to 0x9F, the rest of EAX kept.
  if (coin(rng)) cpu.regs[0] = (cpu.regs[0] & ~0xFFu) | below(rng, 0xA0);  // mostly decimal digits
  b.out.undefinedFlags = Undefined[kind];
  return b.out;
}

TRandomInstruction bswap(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  b.op(0x0F);
  // No 66 prefix is emitted, so BSWAP always works on a dword.
  b.op(uint8_t(0xC8 + b.reg(4)));
  return b.out;
}

TRandomInstruction absoluteMoves(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  int s = b.size();
  bool short16 = coin(rng);
  if (short16) b.op(0x67);
  // A0 plus 0 or 2 gives a load (A0/A1) or a store (A2/A3) between the accumulator and a memory
  // offset.
  b.opSized(uint8_t(0xA0 + 2 * below(rng, 2)), s);
  uint32_t offset = below(rng, TTestMemory::Size - 4);
  // Under 67 the offset is 16 bits wide, so only two bytes are kept; this relies on LowBase + Size
  // fitting in 16 bits.
  put(b.out.bytes, short16 ? TTestMemory::LowBase + offset : TTestMemory::DataBase + offset, short16 ? 2 : 4);
  return b.out;
}

TRandomInstruction strings(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  // MOVS, CMPS, STOS, LODS and SCAS, one iteration each with no REP.
  static constexpr uint8_t Opcodes[] = {0xA4, 0xA6, 0xAA, 0xAC, 0xAE};
  int s = b.size();
  bool short16 = coin(rng);
  if (short16) b.op(0x67);
  b.opSized(Opcodes[below(rng, 5)], s);
  for (int r : {6, 7}) {
    // The offset is 4 to Size - 5, so a dword step in either direction of DF stays inside the
    // region.
    uint32_t offset = 4 + below(rng, TTestMemory::Size - 8);
    // Under 67, only SI and DI address memory; the random upper halves check that they are
    // ignored.
    cpu.regs[r] = short16 ? (rng() & 0xFFFF0000u) | (TTestMemory::LowBase + offset) : TTestMemory::DataBase + offset;
  }
  if (coin(rng)) {  // SCAS and CMPS find what they look for
    uint8_t* target = short16 ? memory.low + ((cpu.regs[7] & 0xFFFF) - TTestMemory::LowBase)
                              : memory.data + (cpu.regs[7] - TTestMemory::DataBase);
    *target = uint8_t(cpu.regs[0]);
  }
  return b.out;
}


// CMPXCHG and XADD, LOCK on some memory forms; CMPXCHG's memory operand often
// holds the accumulator's value.
TRandomInstruction exchanges(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  // No LOCK natively; with LOCK, rm below gets a memory operand, since LOCK on a register
  // destination is refused.
  const bool lock = !b.native() && coin(rng);
  if (lock) b.op(0xF0);
  int s = b.size();
  b.op(0x0F);
  // 0F C0/C1 is XADD and 0F B0/B1 is CMPXCHG.
  b.opSized(coin(rng) ? 0xC0 : 0xB0, s);
  b.rm(b.reg(s), s, !lock);
  if (b.operand && coin(rng)) {
    // Copies EAX's bytes into the memory operand, so the CMPXCHG compare can succeed at any
    // operand size.
    for (int i = 0; i < 4; ++i) b.operand[i] = uint8_t(cpu.regs[0] >> (8 * i));
  }
  return b.out;
}

// CMPXCHG8B on an absolute qword that half the time holds EDX:EAX; LOCK on some.
TRandomInstruction compareExchange8(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  if (coin(rng)) b.op(0xF0);
  b.op(0x0F);
  b.op(0xC7);
  // 0D is mod 00, reg 1, rm 101: CMPXCHG8B at an absolute disp32.
  b.op(0x0D);
  // The offset is at most Size - 9, so the whole qword fits.
  const uint32_t offset = below(rng, TTestMemory::Size - 8);
  put(b.out.bytes, TTestMemory::DataBase + offset, 4);
  if (coin(rng)) {
    // Bytes 0 to 3 come from EAX and bytes 4 to 7 from EDX, matching EDX:EAX.
    for (int i = 0; i < 8; ++i) memory.data[offset + i] = uint8_t(cpu.regs[i < 4 ? 0 : 2] >> (8 * (i & 3)));
  }
  return b.out;
}

// BT BTS BTR BTC with a register or an immediate bit offset. A register offset
// on memory is small and signed, and the operand absolute, so the word it
// selects stays inside the data.
TRandomInstruction bitTests(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  int s = b.size(false);
  const uint32_t kind = below(rng, 4);
  b.op(0x0F);
  if (coin(rng)) {
    b.op(0xBA);
    // 0F BA with fields 4 to 7 is BT, BTS, BTR or BTC with an imm8 bit offset.
    b.rm(int(4 + kind), s);
    b.op(uint8_t(rng()));
  } else {
    // 0F A3, AB, B3 and BB are the register-offset forms, 8 apart.
    b.op(uint8_t(0xA3 + 8 * kind));
    const int offsetReg = b.reg(s);
    if (!b.native() && coin(rng)) {
      // Bit offsets -256 to 255 move the selected dword between 32 bytes below and 28 bytes above
      // the operand. The operand lies at 64 to Size - 65, so that dword stays inside the data.
      cpu.regs[offsetReg] = uint32_t(int32_t(below(rng, 512)) - 256);
      b.op(uint8_t(0x05 | offsetReg << 3));
      put(b.out.bytes, TTestMemory::DataBase + 64 + below(rng, TTestMemory::Size - 128), 4);
    } else {
      // Otherwise only a register destination is allowed, where the offset just wraps within the
      // register.
      b.rm(offsetReg, s, true, false);
    }
  }
  b.out.undefinedFlags = FlagOF | FlagSF | FlagAF | FlagPF;
  return b.out;
}

// SHLD SHRD by an immediate or CL; a 16-bit count stays within 16, where the
// result is defined.
TRandomInstruction doubleShifts(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms) {
  Builder b{rng, cpu, memory, forms, {}};
  int s = b.size(false);
  const bool byCl = coin(rng);
  // Mostly 0 to 16, otherwise any byte.
  uint32_t count = below(rng, 4) ? below(rng, 17) : rng() & 0xFF;
  // Clearing bit 4 turns a masked count of 17 to 31 into 1 to 15; 0x3A (26) becomes 0x2A (10).
  if ((count & 0x1F) > 16) count &= 0xEF;  // with a 16-bit default a size of 4 becomes 2
  if (byCl) cpu.regs[1] = (cpu.regs[1] & ~0xFFu) | count;
  b.op(0x0F);
  // A4/A5 is SHLD and AC/AD is SHRD; the +1 forms take CL.
  b.op(uint8_t((coin(rng) ? 0xA4 : 0xAC) + (byCl ? 1 : 0)));
  // By CL on registers only: a memory operand may take ECX for its address.
  b.rm(b.reg(s), s, true, !byCl);
  if (!byCl) b.op(uint8_t(count));
  count &= 0x1F;
  // Beyond a count of 1, OF is undefined too; a count of 0 leaves every flag defined.
  if (count > 1) b.out.undefinedFlags = FlagOF | FlagAF;
  else if (count == 1) b.out.undefinedFlags = FlagAF;
  return b.out;
}

}  // namespace

const std::vector<TInstructionClass>& instructionClasses() {
  // Built once on first call; the returned reference stays valid for the program's lifetime.
  static const std::vector<TInstructionClass> classes = {
      {"alu", alu, true},
      {"immediate group", immediateGroup, true},
      {"immediate multiply", immediateMultiply, true},
      {"shift group", shiftGroup, true},
      {"push", pushes, false},
      {"pop", pops, false},
      {"immediate tests and moves", immediateTestsAndMoves, true},
      {"read forms", readForms, true},
      {"write forms", writeForms, true},
      {"setcc", setcc, true},
      {"two-byte reads", twoByteReads, true},
      {"lea", lea, false},
      {"one-byte", oneByte, true},
      {"bswap", bswap, true},
      {"absolute moves", absoluteMoves, false},
      {"strings", strings, false},
      {"exchanges", exchanges, true},
      {"cmpxchg8b", compareExchange8, false},
      {"bit tests", bitTests, true},
      {"double shifts", doubleShifts, true},
      {"decimal adjusts", decimalAdjusts, false},
  };
  return classes;
}

void randomState(std::mt19937& rng, TCpuState& cpu) {
  for (uint32_t& r : cpu.regs) r = randomValue(rng);
  // ESP starts mid-stack so pushes and pops stay inside the stack region.
  cpu.regs[4] = TTestMemory::StackBase + TTestMemory::Size / 2;
  // Starts from IF and bit 1 plus random arithmetic flags and DF; TF is never set.
  cpu.eflags = 0x202 | (rng() & (FlagsArith | FlagDF));
}

void randomMemory(std::mt19937& rng, TTestMemory& memory) {
  for (uint8_t* region : {memory.data, memory.low, memory.stack}) {
    for (uint32_t i = 0; i < TTestMemory::Size; ++i) region[i] = uint8_t(rng());
  }
}

std::string hexBytes(const std::vector<uint8_t>& bytes) {
  std::string s;
  char buffer[4];
  for (uint8_t b : bytes) {
    // Each byte takes three characters plus the terminator, exactly the buffer: {0x0F, 0xA2} gives
    // "0F A2 ".
    std::snprintf(buffer, sizeof buffer, "%02X ", b);
    s += buffer;
  }
  return s;
}

std::string stateText(const TCpuState& cpu) {
  char buffer[128];
  // Nine fields of label, eight digits and separator come to 116 characters, within the 128-byte
  // buffer.
  std::snprintf(buffer, sizeof buffer, "eax=%08X ecx=%08X edx=%08X ebx=%08X esp=%08X ebp=%08X esi=%08X edi=%08X efl=%08X",
                cpu.regs[0], cpu.regs[1], cpu.regs[2], cpu.regs[3], cpu.regs[4], cpu.regs[5], cpu.regs[6],
                cpu.regs[7], cpu.eflags);
  return buffer;
}

}  // namespace ryx::cpu::test

/*
 * Executes one decoded 32-bit x86 integer instruction against the guest registers and guest
 * memory. executeInstruction builds a Step, and its run() refuses records it cannot take before
 * dispatching by opcode to oneByte or twoByte and their helpers. Each handler first resolves its
 * memory accesses through resolve(), which turns a guest address into a host pointer and records
 * the first fault. Registers, flags and memory change only after ready() holds. Register operands
 * go through readReg/writeReg in encoding order, and memory bytes through little-endian
 * load/store, while memoryOperandAddress and lockable form the operand address and judge LOCK.
 */
#include "core/cpu/interpreter.h"

#include <cstdint>

#include "core/cpu/alu.h"

namespace ryx::cpu {

namespace {

// Register number of ESP in encoding order. Memory operands store a base as register number plus
// one, so an ESP base compares against Esp + 1.
constexpr int Esp = 4;

// Reads size bytes little-endian, and any size other than 1 or 2 reads four: bytes 78 56 34 12
// give 0x12345678.
uint32_t load(const uint8_t* p, int size) {
  switch (size) {
    case 1: return p[0];
    case 2: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    default: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
}

// Writes the low size bytes of v little-endian. Sizes 1 and 2 stop early, and any other size
// writes four.
void store(uint8_t* p, uint32_t v, int size) {
  p[0] = uint8_t(v);
  if (size == 1) return;
  p[1] = uint8_t(v >> 8);
  if (size == 2) return;
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Register r of the given size in encoding order (size 1: AL CL DL BL AH CH DH BH).
uint32_t readReg(const TCpuState& cpu, int r, int size) {
  // Byte registers 4-7 are the second bytes of registers 0-3: r = 5 (CH) reads bits 8-15 of
  // regs[1].
  if (size == 1) return r < 4 ? cpu.regs[r] & 0xFF : (cpu.regs[r - 4] >> 8) & 0xFF;
  return size == 2 ? cpu.regs[r] & 0xFFFF : cpu.regs[r];
}

// Narrow writes keep the untouched bits. A size-2 write replaces only bits 0-15, a byte write to r
// < 4 only bits 0-7, and r = 4 (AH) replaces bits 8-15 of regs[0].
void writeReg(TCpuState& cpu, int r, uint32_t v, int size) {
  if (size == 4) {
    cpu.regs[r] = v;
  } else if (size == 2) {
    cpu.regs[r] = (cpu.regs[r] & 0xFFFF0000u) | (v & 0xFFFF);
  } else if (r < 4) {
    cpu.regs[r] = (cpu.regs[r] & 0xFFFFFF00u) | (v & 0xFF);
  } else {
    cpu.regs[r - 4] = (cpu.regs[r - 4] & 0xFFFF00FFu) | (v & 0xFF) << 8;
  }
}

// Returns the first memory operand of the record, or null when it has none.
const TOperand* memoryOperand(const TInstruction& insn) {
  for (int i = 0; i < insn.operandCount; ++i)
    if (insn.operands[i].isMemory()) return &insn.operands[i];
  return nullptr;
}

// The value of the record's immediate operand (the last one it has).
uint32_t immediateOf(const TInstruction& insn) {
  // With no immediate operand the result is 0.
  for (int i = insn.operandCount - 1; i >= 0; --i)
    if (insn.operands[i].type == OperandType::Immediate) return insn.operands[i].value;
  return 0;
}

// An r/m operand: a register number, or a host pointer into guest memory.
struct Operand {
  // Non-null selects memory. read and write test only this pointer, so a register operand must
  // leave it null.
  uint8_t* mem = nullptr;
  int reg = 0;
};

// One instruction: the record's facts and the resolution of its memory operand.
class Step {
 public:
  // osize_ is 2 when opSize is 1 and 4 otherwise. reg_ and rm_ are the ModRM fields, and modrm >=
  // 0xC0 (mod 3) marks the register form.
  Step(const TInstruction& insn, uint32_t address, TCpuState& cpu, TGuestMemory& memory)
      : insn_(insn), address_(address), cpu_(cpu), memory_(memory),
        osize_(insn.opSize == 1 ? 2 : 4), reg_(insn.modrm >> 3 & 7), rm_(insn.modrm & 7),
        memoryForm_(insn.modrm < 0xC0) {}

  TRunResult run();

 private:
  // Host pointer for an access; on failure records the fault (first fault wins).
  uint8_t* resolve(uint32_t address, int size, bool write) {
    uint8_t* p = memory_.at(address, uint32_t(size));
    // Only the first failing access is recorded. pop() resolves the stack slot before its
    // destination, so when both fail the stack address is reported.
    if (!p && !faulted_) {
      faulted_ = true;
      result_.status = TRunStatus::MemoryFault;
      result_.faultAddress = address;
      result_.faultWrite = write;
    }
    return p;
  }
  // The r/m operand of the ModRM byte.
  Operand rmOperand(int size, bool write) {
    Operand op;
    // Register forms need no resolution and cannot fault. Memory forms always use the
    // caller-formed address_, whatever size is asked.
    if (memoryForm_) {
      op.mem = resolve(address_, size, write);
    } else {
      op.reg = rm_;
    }
    return op;
  }
  uint32_t read(const Operand& op, int size) const { return op.mem ? load(op.mem, size) : readReg(cpu_, op.reg, size); }
  void write(const Operand& op, uint32_t v, int size) {
    if (op.mem) {
      store(op.mem, v, size);
    } else {
      writeReg(cpu_, op.reg, v, size);
    }
  }
  // True when every access resolved: the step may change state.
  bool ready() const { return !faulted_; }
  // Sets the status on result_ and returns it without undoing anything. Every caller reaches it
  // before its first change, so Unsupported leaves cpu and memory as they were.
  TRunResult unsupported() {
    result_.status = TRunStatus::Unsupported;
    return result_;
  }

  TRunResult oneByte();
  TRunResult twoByte();
  TRunResult group3(int size);
  TRunResult push(uint32_t value, int size);
  TRunResult pop();
  TRunResult stringOp(int opcode);
  TRunResult divide(bool isSigned, const Operand& src, int size);
  TRunResult exchangeForms(uint8_t op);
  TRunResult bitTest(uint8_t op);
  TRunResult bitScan(uint8_t op);
  TRunResult doubleShift(uint8_t op);
  TRunResult compareExchange8();

  const TInstruction& insn_;
  const uint32_t address_;
  TCpuState& cpu_;
  TGuestMemory& memory_;
  // Stays Ok unless resolve, unsupported or a divide check sets a status. Every handler returns
  // it.
  TRunResult result_;
  bool faulted_ = false;
  const int osize_;
  const int reg_;
  const int rm_;
  const bool memoryForm_;
};

TRunResult Step::push(uint32_t value, int size) {
  // The slot at ESP - size is resolved before anything changes, and ESP moves only after the
  // store, so a faulting push leaves ESP and memory as they were. Example: ESP 0x1000 with size 4
  // writes 0x0FFC..0x0FFF and leaves ESP at 0x0FFC.
  uint32_t top = cpu_.regs[Esp] - uint32_t(size);
  uint8_t* p = resolve(top, size, true);
  if (!ready()) return result_;
  store(p, value, size);
  cpu_.regs[Esp] = top;
  return result_;
}

// 58-5F, 8F /0, 9D.
TRunResult Step::pop() {
  const int size = osize_;
  const uint8_t opcode = insn_.opcode;
  uint32_t top = cpu_.regs[Esp];
  // The stack slot and any 8F memory destination are both resolved before ESP changes. The
  // destination address already includes the pop's ESP increment (memoryOperandAddress).
  uint8_t* src = resolve(top, size, false);
  Operand dst;
  if (opcode == 0x8F) {
    // 8F with a reg field other than 0 is refused before any change.
    if (reg_ != 0) return unsupported();
    dst = rmOperand(size, true);
  } else {
    // For 58-5F the register comes from the opcode's low three bits. For 9D, dst is unused.
    dst.reg = opcode & 7;
  }
  if (!ready()) return result_;
  uint32_t value = load(src, size);
  cpu_.regs[Esp] = top + uint32_t(size);
  if (opcode == 0x9D) {
    cpu_.eflags = (cpu_.eflags & ~GuestFlagsMask) | (value & GuestFlagsMask);
  } else {
    write(dst, value, size);
  }
  return result_;
}

// One iteration of MOVS CMPS STOS LODS SCAS.
TRunResult Step::stringOp(int opcode) {
  // Even opcodes (A4 A6 AA AC AE) are byte forms, and odd ones use the operand size.
  const int size = (opcode & 1) ? osize_ : 1;
  // With 16-bit addressing only the low halves of ESI/EDI form the address and advance, and the
  // high halves are kept.
  const uint32_t addressMask = insn_.addr16 ? 0xFFFF : 0xFFFFFFFF;
  const uint32_t si = cpu_.regs[6] & addressMask;
  const uint32_t di = cpu_.regs[7] & addressMask;
  const int kind = (opcode & 0x0E) >> 1;  // 2 MOVS, 3 CMPS, 5 STOS, 6 LODS, 7 SCAS
  const bool usesSi = kind == 2 || kind == 3 || kind == 6;
  // LODS alone leaves EDI alone. STOS and SCAS use only EDI, while MOVS and CMPS use both.
  const bool usesDi = kind != 6;
  uint8_t* src = usesSi ? resolve(si, size, false) : nullptr;
  // The EDI access counts as a write only for MOVS and STOS. CMPS and SCAS only read it.
  uint8_t* dst = usesDi ? resolve(di, size, kind == 2 || kind == 5) : nullptr;
  if (!ready()) return result_;
  switch (kind) {
    case 2: store(dst, load(src, size), size); break;
    // CMPS subtracts the EDI operand from the ESI operand through ALU op 7, which sets flags and
    // stores nothing.
    case 3: aluOp(7, load(src, size), load(dst, size), size, cpu_.eflags); break;
    case 5: store(dst, cpu_.regs[0], size); break;
    case 6: writeReg(cpu_, 0, load(src, size), size); break;
    // SCAS compares the accumulator, at the string size, with the EDI operand.
    default: aluOp(7, cpu_.regs[0], load(dst, size), size, cpu_.eflags); break;
  }
  // With DF set, the step is -size as a wrapping uint32_t, e.g. 0xFFFFFFFC for size 4.
  const uint32_t delta = (cpu_.eflags & FlagDF) ? uint32_t(-size) : uint32_t(size);
  // Only the masked bits change. With 16-bit addressing, SI = 0x1234FFFF and delta 1 give
  // 0x12340000, wrapping inside the low word.
  auto advance = [&](int r) { cpu_.regs[r] = (cpu_.regs[r] & ~addressMask) | ((cpu_.regs[r] + delta) & addressMask); };
  if (usesSi) advance(6);
  if (usesDi) advance(7);
  return result_;
}

TRunResult Step::divide(bool isSigned, const Operand& src, int size) {
  const int bits = 8 * size;
  const uint32_t divisor = read(src, size);
  uint64_t dividend;
  // Byte division divides AX. Wider sizes join the high and low halves, e.g. size 2 gives DX << 16
  // | AX.
  if (size == 1) {
    dividend = cpu_.regs[0] & 0xFFFF;
  } else {
    dividend = (uint64_t(readReg(cpu_, 2, size)) << bits) | readReg(cpu_, 0, size);
  }
  // Division by zero is caught before any register changes. group3 has already resolved the
  // operand.
  if (divisor == 0) {
    result_.status = TRunStatus::DivideError;
    result_.divideByZero = true;
    return result_;
  }
  uint32_t quotient, remainder;
  if (isSigned) {
    // Sign-extend the 2*bits-wide dividend and the divisor.
    int64_t n = int64_t(dividend << (64 - 2 * bits)) >> (64 - 2 * bits);
    int64_t d = int32_t(signExtend(divisor, size));
    // The quotient must lie in [-limit, limit), which is -128..127 for bytes. Example: AX = 0xFF00
    // (-256) divided by 1 gives -256, which is out of range, so the result is DivideError.
    int64_t limit = int64_t(1) << (bits - 1);
    // INT64_MIN / -1 would overflow the host division; its quotient never fits anyway.
    int64_t q = (d == -1 && n == INT64_MIN) ? limit : n / d;
    if (q >= limit || q < -limit) {
      result_.status = TRunStatus::DivideError;
      return result_;
    }
    quotient = uint32_t(q);
    // The host remainder takes the dividend's sign, as IDIV's does.
    remainder = uint32_t(n % d);
  } else {
    uint64_t q = dividend / divisor;
    // Example: AX = 0x0200 divided by 2 is 0x100, above the byte mask, so the result is
    // DivideError with divideByZero left false.
    if (q > sizeMask(size)) {
      result_.status = TRunStatus::DivideError;
      return result_;
    }
    quotient = uint32_t(q);
    remainder = uint32_t(dividend % divisor);
  }
  if (size == 1) {
    // Byte forms put the quotient in AL and the remainder in AH through one 16-bit write.
    writeReg(cpu_, 0, (quotient & 0xFF) | (remainder & 0xFF) << 8, 2);
  } else {
    writeReg(cpu_, 0, quotient, size);
    writeReg(cpu_, 2, remainder, size);
  }
  return result_;
}

// F6/F7: TEST NOT NEG MUL IMUL DIV IDIV.
TRunResult Step::group3(int size) {
  // Only NOT (2) and NEG (3) write r/m. MUL, IMUL, DIV and IDIV read it and write the accumulator
  // registers.
  Operand op = rmOperand(size, reg_ == 2 || reg_ == 3);
  if (!ready()) return result_;
  uint32_t& flags = cpu_.eflags;
  switch (reg_) {
    case 0:
    // Both /0 and /1 are TEST against the immediate, and the result is discarded.
    case 1: aluOp(4, read(op, size), immediateOf(insn_), size, flags); break;
    case 2: write(op, ~read(op, size), size); break;
    case 3: write(op, negate(read(op, size), size, flags), size); break;
    case 4:
    case 5: {
      uint32_t a = readReg(cpu_, 0, size), b = read(op, size);
      uint64_t product;
      bool overflow;
      if (reg_ == 4) {
        product = uint64_t(a) * b;
        // MUL sets CF and OF when the upper half is nonzero, e.g. bytes 0x10 * 0x10 = 0x100.
        overflow = (product >> (8 * size)) != 0;
      } else {
        int64_t p = int64_t(int32_t(signExtend(a, size))) * int32_t(signExtend(b, size));
        product = uint64_t(p);
        // IMUL overflows when the low half, sign-extended, differs from the full product. For
        // bytes, -128 * 2 = -256 has low byte 0, which extends to 0, so CF and OF are set.
        overflow = int64_t(int32_t(signExtend(uint32_t(p) & sizeMask(size), size))) != p;
      }
      if (size == 1) {
        // Byte products fill AX. Wider products are split into eAX (low) and eDX (high).
        writeReg(cpu_, 0, uint32_t(product), 2);
      } else {
        writeReg(cpu_, 0, uint32_t(product), size);
        writeReg(cpu_, 2, uint32_t(product >> (8 * size)), size);
      }
      flags = (flags & ~(FlagCF | FlagOF)) | (overflow ? FlagCF | FlagOF : 0);
      break;
    }
    // /6 (DIV) and /7 (IDIV) reach divide with the operand already resolved.
    default: return divide(reg_ == 7, op, size);
  }
  return result_;
}

// CMPXCHG and XADD (0F B0/B1, C0/C1). CMPXCHG writes its destination either
// way, as the CPU's locked cycle does.
TRunResult Step::exchangeForms(uint8_t op) {
  const int size = (op & 1) ? osize_ : 1;
  Operand dst = rmOperand(size, true);
  if (!ready()) return result_;
  // Both values are read before either write, so XADD hands the old destination to the source
  // register. When r/m names that same register, the sum, written last, is what remains.
  const uint32_t d = read(dst, size), s = readReg(cpu_, reg_, size);
  if (op >= 0xC0) {
    const uint32_t sum = aluOp(0, d, s, size, cpu_.eflags);
    writeReg(cpu_, reg_, d, size);
    write(dst, sum, size);
    return result_;
  }
  // CMPXCHG compares the accumulator with the destination. ZF then chooses between storing the
  // source and reloading the accumulator.
  aluOp(7, readReg(cpu_, 0, size), d, size, cpu_.eflags);
  if (cpu_.eflags & FlagZF) {
    write(dst, s, size);
  } else {
    write(dst, d, size);
    writeReg(cpu_, 0, d, size);
  }
  return result_;
}

// BT BTS BTR BTC (0F A3/AB/B3/BB, 0F BA /4-7): CF takes the bit.
TRunResult Step::bitTest(uint8_t op) {
  // A3, AB, B3 and BB give (op >> 3) & 3 = 0..3. BA uses reg 4-7, so reg 0-3 give a negative kind
  // and are refused.
  const int kind = op == 0xBA ? reg_ - 4 : (op >> 3) & 3;  // 0 BT, 1 BTS, 2 BTR, 3 BTC
  if (kind < 0) return unsupported();
  // BT only reads, so its memory access is resolved as a read.
  Operand dst = rmOperand(osize_, kind != 0);
  if (!ready()) return result_;
  const uint32_t offset = op == 0xBA ? immediateOf(insn_) : readReg(cpu_, reg_, osize_);
  // Only the low five bits (four for words) pick the bit, e.g. offset 35 on a dword tests bit 3.
  // On memory, the higher bits have already moved address_.
  const uint32_t bit = 1u << (offset & (8 * osize_ - 1));
  const uint32_t v = read(dst, osize_);
  cpu_.eflags = (cpu_.eflags & ~FlagCF) | ((v & bit) ? FlagCF : 0);
  if (kind == 1) write(dst, v | bit, osize_);
  if (kind == 2) write(dst, v & ~bit, osize_);
  if (kind == 3) write(dst, v ^ bit, osize_);
  return result_;
}

// BSF BSR (0F BC/BD).
TRunResult Step::bitScan(uint8_t op) {
  Operand src = rmOperand(osize_, false);
  if (!ready()) return result_;
  const uint32_t v = read(src, osize_);
  if (v == 0) {
    cpu_.eflags |= FlagZF;
    return result_;
  }
  cpu_.eflags &= ~FlagZF;
  int index = 0;
  // v is nonzero here, so both loops stop: v = 0x18 gives 3 for BSF and 4 for BSR.
  if (op == 0xBC) {
    while (!(v >> index & 1)) ++index;
  } else {
    index = 31;
    while (!(v >> index & 1)) --index;
  }
  writeReg(cpu_, reg_, uint32_t(index), osize_);
  return result_;
}

// SHLD SHRD (0F A4/A5, AC/AD): the count masked to five bits. A 16-bit count
// above 16 leaves the result undefined, and processors differ: ours shifts
// through the destination again.
TRunResult Step::doubleShift(uint8_t op) {
  Operand dst = rmOperand(osize_, true);
  // Odd opcodes (A5, AD) take the count from CL, and even ones take it from the immediate.
  const uint32_t count = ((op & 1) ? cpu_.regs[1] : immediateOf(insn_)) & 0x1F;
  // The destination is resolved before the count test, so a bad address is reported even for a
  // zero count. A zero count otherwise changes nothing.
  if (!ready() || count == 0) return result_;
  const int bits = 8 * osize_;
  const uint64_t d = read(dst, osize_), s = readReg(cpu_, reg_, osize_);
  uint32_t r;
  bool carry;
  if (op <= 0xA5) {
    // dest:src(:dest) shifted left; the result is the top `bits`.
    const uint64_t wide = bits == 32 ? d << 32 | s : d << 32 | s << 16 | d;
    r = uint32_t(wide << count >> 32) & sizeMask(osize_);
    // CF is the last bit shifted out of the top. For 32 bits this is bit 64 - count of dest:src,
    // so count 1 gives the destination's bit 31.
    carry = wide >> ((bits == 32 ? 64 : 48) - count) & 1;
  } else {
    // (dest:)src:dest shifted right; the result is the bottom `bits`.
    const uint64_t wide = bits == 32 ? s << 32 | d : d << 32 | s << 16 | d;
    r = uint32_t(wide >> count) & sizeMask(osize_);
    // CF is the last bit shifted out at the bottom: bit count - 1 of the value before shifting.
    carry = wide >> (count - 1) & 1;
  }
  uint32_t& flags = cpu_.eflags;
  flags = (flags & ~(FlagCF | FlagSF | FlagZF | FlagPF)) | resultFlags(r, osize_) | (carry ? FlagCF : 0);
  // For a count of 1, OF is set when the result's sign bit differs from the destination's original
  // sign bit.
  if (count == 1) flags = (flags & ~FlagOF) | (((r ^ uint32_t(d)) & signBit(osize_)) ? FlagOF : 0);
  write(dst, r, osize_);
  return result_;
}

// CMPXCHG8B (0F C7 /1): EDX:EAX against the qword; only ZF changes. The
// qword is written either way.
TRunResult Step::compareExchange8() {
  if (reg_ != 1 || !memoryForm_) return unsupported();
  uint8_t* p = resolve(address_, 8, true);
  if (!ready()) return result_;
  // The qword is two little-endian dwords: the low one is compared with EAX, the high one with
  // EDX.
  const uint32_t low = load(p, 4), high = load(p + 4, 4);
  const bool equal = low == cpu_.regs[0] && high == cpu_.regs[2];
  cpu_.eflags = (cpu_.eflags & ~FlagZF) | (equal ? FlagZF : 0);
  if (equal) {
    // On a match ECX:EBX is stored, EBX low and ECX high. Otherwise EDX:EAX take the qword.
    store(p, cpu_.regs[3], 4);
    store(p + 4, cpu_.regs[1], 4);
  } else {
    cpu_.regs[0] = low;
    cpu_.regs[2] = high;
  }
  return result_;
}

TRunResult Step::twoByte() {
  const uint8_t op = insn_.opcode;
  if (op >= 0x40 && op <= 0x4F) {  // CMOVcc: the source is read either way
    Operand src = rmOperand(osize_, false);
    if (!ready()) return result_;
    const uint32_t v = read(src, osize_);
    // A false condition leaves the destination untouched, including the upper half of a 16-bit
    // destination.
    if (conditionTrue(op & 15, cpu_.eflags)) writeReg(cpu_, reg_, v, osize_);
    return result_;
  }
  if (op == 0xB0 || op == 0xB1 || op == 0xC0 || op == 0xC1) return exchangeForms(op);
  if (op == 0xA3 || op == 0xAB || op == 0xB3 || op == 0xBB || op == 0xBA) return bitTest(op);
  if (op == 0xBC || op == 0xBD) return bitScan(op);
  if (op == 0xA4 || op == 0xA5 || op == 0xAC || op == 0xAD) return doubleShift(op);
  if (op == 0xC7) return compareExchange8();
  if (op == 0xA2) {
    uint32_t answer[4];
    // cpuidAnswer gives EAX, EBX, ECX, EDX in that order. Register numbers 0, 3, 1, 2 are those
    // registers.
    cpuidAnswer(cpu_.regs[0], answer);
    cpu_.regs[0] = answer[0];
    cpu_.regs[3] = answer[1];
    cpu_.regs[1] = answer[2];
    cpu_.regs[2] = answer[3];
    return result_;
  }
  if (op >= 0x90 && op <= 0x9F) {  // SETcc
    Operand dst = rmOperand(1, true);
    if (!ready()) return result_;
    write(dst, conditionTrue(op & 15, cpu_.eflags) ? 1 : 0, 1);
    return result_;
  }
  if (op >= 0xC8 && op <= 0xCF) {  // BSWAP; with a 16-bit operand the low word becomes 0
    // The register comes from the opcode's low three bits; these forms use no r/m operand.
    uint32_t& r = cpu_.regs[op & 7];
    if (osize_ == 2) {
      r &= 0xFFFF0000u;
    } else {
      r = (r >> 24) | ((r >> 8) & 0xFF00) | ((r << 8) & 0xFF0000) | (r << 24);
    }
    return result_;
  }
  if (op == 0x31) {  // RDTSC: the caller supplies the counter
    cpu_.regs[0] = 0;
    cpu_.regs[2] = 0;
    return result_;
  }
  if (op == 0xAF || op == 0xB6 || op == 0xB7 || op == 0xBE || op == 0xBF) {
    // AF (IMUL r, r/m) reads the operand size, B6/BE read bytes and B7/BF read words. MOVZX needs
    // no extension because read returns zero-extended values.
    const int srcSize = op == 0xAF ? osize_ : (op & 1) ? 2 : 1;
    Operand src = rmOperand(srcSize, false);
    if (!ready()) return result_;
    uint32_t v = read(src, srcSize);
    if (op == 0xAF) {
      v = imulTruncated(readReg(cpu_, reg_, osize_), v, osize_, cpu_.eflags);
    } else if (op >= 0xBE) {
      v = signExtend(v, srcSize);
    }
    writeReg(cpu_, reg_, v, osize_);
    return result_;
  }
  return unsupported();
}

TRunResult Step::run() {
  // A record that is not valid, that has a segment override, or whose LOCK lockable() rejects is
  // refused before any dispatch.
  if (!insn_.valid || insn_.segment != kNoSegmentOverride || (insn_.lockCount && !lockable(insn_)))
    return unsupported();
  return insn_.twoByte ? twoByte() : oneByte();
}

TRunResult Step::oneByte() {
  const uint8_t op = insn_.opcode;
  const int size = (op & 1) ? osize_ : 1;  // the usual byte/word bit
  uint32_t& flags = cpu_.eflags;

  // Covers rows 00-3F whose low three bits are 0-5. alu = op >> 3 is the row, and row 7 (CMP)
  // never writes.
  if (op < 0x40 && (op & 7) < 6) {  // ALU rows
    const int alu = op >> 3;
    const bool writes = alu != 7;
    // Low bits 4-5 select the accumulator-and-immediate forms, which use no ModRM operand.
    if ((op & 7) >= 4) {  // AL/eAX, immediate
      uint32_t r = aluOp(alu, readReg(cpu_, 0, size), immediateOf(insn_), size, flags);
      if (writes) writeReg(cpu_, 0, r, size);
      return result_;
    }
    // Bit 1 clear means r/m is the destination, e.g. 29 SUB r/m, reg. Bit 1 set means the register
    // is, e.g. 2B SUB reg, r/m.
    const bool toRm = (op & 2) == 0;
    // The memory access counts as a write only when the result is stored there.
    Operand rm = rmOperand(size, toRm && writes);
    if (!ready()) return result_;
    if (toRm) {
      uint32_t r = aluOp(alu, read(rm, size), readReg(cpu_, reg_, size), size, flags);
      if (writes) write(rm, r, size);
    } else {
      uint32_t r = aluOp(alu, readReg(cpu_, reg_, size), read(rm, size), size, flags);
      if (writes) writeReg(cpu_, reg_, r, size);
    }
    return result_;
  }
  if (op >= 0x40 && op < 0x50) {  // INC/DEC register
    // 48-4F decrement and 40-47 increment, always at the operand size.
    writeReg(cpu_, op & 7, incDec(op >= 0x48, readReg(cpu_, op & 7, osize_), osize_, flags), osize_);
    return result_;
  }
  if (op >= 0x50 && op < 0x58) {  // PUSH register (PUSH ESP pushes the old value)
    return push(readReg(cpu_, op & 7, osize_), osize_);
  }
  if ((op >= 0x58 && op < 0x60) || op == 0x8F || op == 0x9D) return pop();
  // 90 swaps eAX with itself and so changes nothing.
  if (op >= 0x90 && op < 0x98) {  // NOP and XCHG eAX
    uint32_t a = readReg(cpu_, 0, osize_);
    writeReg(cpu_, 0, readReg(cpu_, op & 7, osize_), osize_);
    writeReg(cpu_, op & 7, a, osize_);
    return result_;
  }
  if (op >= 0xB0 && op < 0xC0) {  // MOV register, immediate
    // B0-B7 write byte registers in encoding order, so B4 writes AH. B8-BF write at the operand
    // size.
    writeReg(cpu_, op & 7, immediateOf(insn_), op < 0xB8 ? 1 : osize_);
    return result_;
  }
  // A8/A9 (TEST) lie inside this span but are left to the switch below.
  if ((op >= 0xA4 && op <= 0xA7) || (op >= 0xAA && op <= 0xAF)) return stringOp(op);

  switch (op) {
    case 0x68: return push(immediateOf(insn_), osize_);
    // The immediate is taken as a byte and sign-extended: 0xFF pushes 0xFFFFFFFF, or 0xFFFF for a
    // 16-bit push.
    case 0x6A: return push(signExtend(immediateOf(insn_) & 0xFF, 1), osize_);
    case 0x69:
    case 0x6B: {
      Operand src = rmOperand(osize_, false);
      if (!ready()) return result_;
      writeReg(cpu_, reg_, imulTruncated(read(src, osize_), immediateOf(insn_), osize_, flags), osize_);
      return result_;
    }
    case 0x80:
    case 0x81:
    case 0x82:
    case 0x83: {
      // 80 and 82 are byte forms. reg_ picks the ALU operation, and CMP (7) only reads.
      const int groupSize = op == 0x80 || op == 0x82 ? 1 : osize_;
      const int alu = reg_;
      Operand dst = rmOperand(groupSize, alu != 7);
      if (!ready()) return result_;
      uint32_t r = aluOp(alu, read(dst, groupSize), immediateOf(insn_), groupSize, flags);
      if (alu != 7) write(dst, r, groupSize);
      return result_;
    }
    case 0x84:
    case 0x85:
    case 0x86:
    case 0x87:
    case 0x88:
    case 0x89:
    case 0x8A:
    case 0x8B: {
      // 84/85 are TEST, 86/87 XCHG, 88/89 MOV to r/m and 8A/8B MOV to the register. Only XCHG and
      // MOV to r/m write r/m.
      const bool writesRm = op >= 0x86 && op <= 0x89;
      Operand rm = rmOperand(size, writesRm);
      if (!ready()) return result_;
      if (op <= 0x85) {
        aluOp(4, read(rm, size), readReg(cpu_, reg_, size), size, flags);
      } else if (op <= 0x87) {
        uint32_t v = read(rm, size);
        write(rm, readReg(cpu_, reg_, size), size);
        writeReg(cpu_, reg_, v, size);
      } else if (op <= 0x89) {
        write(rm, readReg(cpu_, reg_, size), size);
      } else {
        writeReg(cpu_, reg_, read(rm, size), size);
      }
      return result_;
    }
    case 0x8D:  // LEA: the address only, memory untouched
      // LEA with a register operand is refused.
      if (!memoryForm_) return unsupported();
      writeReg(cpu_, reg_, address_, osize_);
      return result_;
    case 0x98:
      // Sign-extends the lower half of the accumulator to the operand size. With osize 4, AX
      // 0x8000 becomes EAX 0xFFFF8000.
      writeReg(cpu_, 0, signExtend(readReg(cpu_, 0, osize_ / 2), osize_ / 2), osize_);
      return result_;
    case 0x99:
      // Fills eDX with copies of eAX's sign bit.
      writeReg(cpu_, 2, (readReg(cpu_, 0, osize_) & signBit(osize_)) ? 0xFFFFFFFFu : 0, osize_);
      return result_;
    case 0x9C:  // PUSHF/PUSHFD: the image leaves out VM and RF, as the CPU's does
      return push(flags & ~0x30000u, osize_);
    case 0x9E: {  // SAHF
      constexpr uint32_t loaded = FlagSF | FlagZF | FlagAF | FlagPF | FlagCF;
      // The flag bits sit at the same positions in AH, so shifting EAX right by 8 lines them up.
      flags = (flags & ~loaded) | ((cpu_.regs[0] >> 8) & loaded);
      return result_;
    }
    case 0x9F:  // LAHF
      // Register 4 at byte size is AH.
      writeReg(cpu_, 4, (flags & (FlagSF | FlagZF | FlagAF | FlagPF | FlagCF)) | 2, 1);
      return result_;
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3: {
      // A0-A3 have no ModRM, so the address is resolved directly instead of through rmOperand.
      // Even opcodes are the byte forms.
      const bool store = op >= 0xA2;
      Operand mem;
      mem.mem = resolve(address_, size, store);
      if (!ready()) return result_;
      if (store) {
        write(mem, readReg(cpu_, 0, size), size);
      } else {
        writeReg(cpu_, 0, read(mem, size), size);
      }
      return result_;
    }
    case 0x27:
    case 0x2F:
    case 0x37:
    case 0x3F:
      // DAA, DAS, AAA and AAS work on AX and write back only its 16 bits.
      writeReg(cpu_, 0, decimalAdjust(op, cpu_.regs[0] & 0xFFFF, flags), 2);
      return result_;
    case 0xD4:
    case 0xD5: {  // AAM AAD with their base (the decoder reads only 10; a record with 0 would divide by zero)
      const uint32_t base = insn_.modrm, al = cpu_.regs[0] & 0xFF, ah = cpu_.regs[0] >> 8 & 0xFF;
      if (op == 0xD4 && base == 0) {
        result_.status = TRunStatus::DivideError;
        result_.divideByZero = true;
        return result_;
      }
      // AAM with AL 43 and base 10 gives AH 4, AL 3. AAD with AH 4, AL 3 gives AL 43 and AH 0.
      // Flags come from the new AL.
      const uint32_t r = op == 0xD4 ? (al / base) << 8 | al % base : (al + ah * base) & 0xFF;
      writeReg(cpu_, 0, r, 2);
      flags = (flags & ~(FlagSF | FlagZF | FlagPF)) | resultFlags(r & 0xFF, 1);
      return result_;
    }
    case 0xA8:
    case 0xA9:
      aluOp(4, readReg(cpu_, 0, size), immediateOf(insn_), size, flags);
      return result_;
    case 0xC0:
    case 0xC1:
    case 0xD0:
    case 0xD1:
    case 0xD2:
    case 0xD3: {
      Operand dst = rmOperand(size, true);
      // C0/C1 take the immediate byte, D0/D1 a count of 1, and D2/D3 take CL.
      uint32_t count = op <= 0xC1 ? immediateOf(insn_) & 0xFF : op <= 0xD1 ? 1 : cpu_.regs[1] & 0xFF;
      if (!ready()) return result_;
      uint32_t r = shiftOp(reg_, read(dst, size), count, size, flags);
      // A count whose low five bits are zero leaves the destination unwritten, e.g. a count of 32.
      if (count & 0x1F) write(dst, r, size);
      return result_;
    }
    case 0xC6:
    case 0xC7: {
      // C6/C7 run only with reg 0 (MOV r/m, immediate).
      if (reg_ != 0) return unsupported();
      Operand dst = rmOperand(size, true);
      if (!ready()) return result_;
      write(dst, immediateOf(insn_), size);
      return result_;
    }
    case 0xF6:
    case 0xF7: return group3(size);
    case 0xF8:
    case 0xF9:
    case 0xFC:
    case 0xFD: {  // CLC STC CLD STD
      const uint32_t bit = op <= 0xF9 ? FlagCF : FlagDF;
      // Odd opcodes set the bit and even ones clear it: F9 sets CF, FC clears DF.
      flags = (op & 1) ? flags | bit : flags & ~bit;
      return result_;
    }
    case 0xFE:
    case 0xFF: {
      if (reg_ == 6 && op == 0xFF) {  // PUSH r/m: the source is addressed before ESP moves
        Operand src = rmOperand(osize_, false);
        if (!ready()) return result_;
        return push(read(src, osize_), osize_);
      }
      // Apart from FF /6, only reg 0 (INC) and reg 1 (DEC) run.
      if (reg_ > 1) return unsupported();
      Operand dst = rmOperand(size, true);
      if (!ready()) return result_;
      write(dst, incDec(reg_ == 1, read(dst, size), size, flags), size);
      return result_;
    }
    default: return unsupported();
  }
}

// Base and index hold the register number plus one, with 0 meaning absent, and scale is a shift
// count. Example: base EBX, index ESI, scale 2 and displacement 8 give EBX + ESI*4 + 8, wrapping
// at 32 bits.
uint32_t address32(const TOperand& m, const uint32_t* regs) {
  uint32_t address = m.value;
  if (m.base) address += regs[m.base - 1];
  if (m.index) address += regs[m.index - 1] << m.scale;
  return address;
}

// base holds the r/m value plus one, and the sum wraps at 16 bits: BX 0xFFFF plus SI 2 gives 1.
uint32_t address16(const TOperand& m, const uint32_t* regs) {
  // By r/m: BX+SI BX+DI BP+SI BP+DI SI DI BP BX; 8 = none.
  static constexpr uint8_t First[8] = {3, 3, 5, 5, 6, 7, 5, 3};
  static constexpr uint8_t Second[8] = {6, 7, 6, 7, 8, 8, 8, 8};
  uint32_t address = m.value;
  if (m.base) {
    const int rm = m.base - 1;
    address += regs[First[rm]] + (Second[rm] < 8 ? regs[Second[rm]] : 0);
  }
  return address & 0xFFFF;
}

}  // namespace

uint32_t memoryOperandAddress(const TInstruction& insn, const TCpuState& cpu) {
  const TOperand* m = memoryOperand(insn);
  // A record without a memory operand yields 0.
  if (!m) return 0;
  // The A0-A3 offset is used as it stands, masked to 16 bits under 16-bit addressing.
  if (m->form == disasm::operand::Moffs) return m->addr16 ? m->value & 0xFFFF : m->value;
  uint32_t address = m->addr16 ? address16(*m, cpu.regs) : address32(*m, cpu.regs);
  // POP r/m addresses its destination with ESP already incremented (16-bit
  // addressing has no ESP base).
  if (!insn.twoByte && insn.opcode == 0x8F && !m->addr16 && m->base == Esp + 1) address += insn.opSize == 1 ? 2 : 4;
  const uint8_t op = insn.opcode;
  if (insn.twoByte && (op == 0xA3 || op == 0xAB || op == 0xB3 || op == 0xBB)) {
    // The signed bit offset selects a word or dword anywhere around the operand.
    const int size = insn.opSize == 1 ? 2 : 4;
    const int32_t offset = int32_t(signExtend(readReg(cpu, insn.modrm >> 3 & 7, size), size));
    // The arithmetic shift keeps the sign. On dwords, offset 100 adds (100 >> 5) * 4 = 12, and
    // offset -1 subtracts 4.
    address += uint32_t(offset >> (size == 2 ? 4 : 5)) * uint32_t(size);
  }
  return address;
}

bool lockable(const TInstruction& insn) {
  // Register forms and records without a memory operand never take LOCK.
  if (insn.modrm >= 0xC0 || !memoryOperand(insn)) return false;
  const uint8_t op = insn.opcode;
  const int reg = insn.modrm >> 3 & 7;
  if (insn.twoByte)
    return op == 0xAB || op == 0xB3 || op == 0xBB || (op == 0xBA && reg >= 5) || op == 0xB0 || op == 0xB1 ||
           op == 0xC0 || op == 0xC1 || (op == 0xC7 && reg == 1);
  // Below 38, only the r/m-destination forms (low bits 0 and 1) qualify. The CMP row starts at 38.
  if (op < 0x38) return (op & 7) <= 1;
  if (op >= 0x80 && op <= 0x83) return reg != 7;
  if (op == 0x86 || op == 0x87) return true;
  if (op == 0xF6 || op == 0xF7) return reg == 2 || reg == 3;
  if (op == 0xFE || op == 0xFF) return reg <= 1;
  return false;
}

void cpuidAnswer(uint32_t leaf, uint32_t out[4]) {
  // All four outputs start at zero, so unanswered leaves, and registers a leaf does not set, read
  // 0.
  out[0] = out[1] = out[2] = out[3] = 0;
  if (leaf == 0) {
    out[0] = 1;
    out[1] = 0x756E6547;  // "Genu"
    out[3] = 0x49656E69;  // "ineI"
    out[2] = 0x6C65746E;  // "ntel"
  } else if (leaf == 1) {
    out[0] = 0x00000633;  // family 6, model 3, stepping 3
    out[3] = 1u << 4 | 1u << 8 | 1u << 15;  // TSC, CX8, CMOV
  }
}

TRunResult executeInstruction(const TInstruction& insn, uint32_t address, TCpuState& cpu, TGuestMemory& memory) {
  // Every access is resolved and every check made before the first change, so a
  // refused step leaves cpu and memory as they were.
  return Step(insn, address, cpu, memory).run();
}

}  // namespace ryx::cpu

// Our own interpreter of one 32-bit x86 integer instruction: the tracer runs
// every instruction it does not emulate here, never on the host CPU. It
// executes the one decoder's record (disasm/instruction.h) against the guest
// registers and guest memory.
#pragma once
#include <cstdint>

#include "core/cpu/guest_memory.h"
#include "core/disasm/instruction.h"

namespace ryx::cpu {

// Guest registers in x86 register-number order, and EFLAGS.
struct TCpuState {
  uint32_t regs[8];  // EAX ECX EDX EBX ESP EBP ESI EDI
  uint32_t eflags;
};

enum class TRunStatus : uint16_t { Ok, MemoryFault, DivideError, Unsupported };

// Eight bytes without gaps: its first stores merge into one, so a step that
// returns it at once reads back what it wrote in one piece.
struct TRunResult {
  TRunStatus status = TRunStatus::Ok;
  bool faultWrite = false;    // that access was a write
  bool divideByZero = false;  // DivideError: the divisor was 0, not an overflowing quotient
  uint32_t faultAddress = 0;  // first guest address of the refused access (MemoryFault)
};

// The EFLAGS bits an instruction may change: CF PF AF ZF SF DF OF. POPF/POPFD and
// SAHF load only these (of the bits they carry); bit 1 stays set and every other
// bit keeps its value.
constexpr uint32_t GuestFlagsMask = 0x0CD5;

// The address of the record's memory operand (an r/m memory form or the offset
// of A0-A3) as the CPU forms it from the registers: no segment base; POP r/m
// addresses with ESP as the pop leaves it; BT/BTS/BTR/BTC with a register bit
// offset add the offset's signed word index; 16-bit addressing wraps.
uint32_t memoryOperandAddress(const TInstruction& insn, const TCpuState& cpu);

// Executes the record, changing only cpu and memory. `address` is where its
// memory operand lies in `memory` (the caller forms and maps it; LEA stores
// it). Nothing outside the mapped regions is ever touched: such an access is
// MemoryFault.
//
// - It runs the ALU rows, the immediate and shift groups, PUSH/POP (with
//   PUSHF/POPF), the immediate tests and moves, TEST/NOT/NEG/MUL/IMUL/DIV/
//   IDIV, XCHG/MOV, INC/DEC, SETcc, IMUL/MOVZX/MOVSX, LEA, the one-byte forms,
//   BSWAP, the absolute moves A0-A3, one iteration of the string
//   instructions, CMOVcc, CMPXCHG, CMPXCHG8B, XADD, BT/BTS/BTR/BTC, BSF/BSR,
//   SHLD/SHRD, CPUID and the decimal adjusts (DAA DAS AAA AAS AAM AAD; AAM
//   with base 0 is a DivideError). Everything else, an undecodable record, a segment override, a
//   repeat prefix on the later two-byte forms (F3 0F BC is TZCNT) and LOCK
//   outside lockable() are Unsupported.
// - BT/BTS/BTR/BTC with a register bit offset on memory reach the word the
//   offset selects: `address` is that word's (memoryOperandAddress forms it).
// - BSF/BSR of 0 set ZF and leave the destination; CF OF SF AF PF keep their
//   value, as every undefined flag does.
// - CPUID answers a fixed processor (cpuidAnswer).
// - A repeat prefix does not repeat: a string instruction runs exactly one
//   iteration (ESI/EDI advance by DF, ECX is untouched).
// - RDTSC (0F 31) leaves 0 in EDX:EAX: the caller supplies its own counter.
// - Flags the CPU leaves undefined keep their value (see alu.h).
// - DIV/IDIV by zero or with an overflowing quotient: DivideError (divideByZero tells
//   which), nothing changed.
// - A faulting or unsupported instruction changes nothing.
// LOCK is allowed: a memory destination of the ALU rows but CMP, of groups
// 80-83 but CMP, of XCHG, NOT, NEG, INC, DEC, BTS, BTR, BTC, CMPXCHG,
// CMPXCHG8B and XADD.
bool lockable(const TInstruction& insn);

// CPUID's fixed answer, EAX EBX ECX EDX for the leaf in EAX: leaf 0 gives
// maximum leaf 1 and "GenuineIntel"; leaf 1 a family-6 processor with TSC,
// CX8 and CMOV only (no x87, no vector sets: code that asks takes its plain
// paths); every other leaf zeros.
void cpuidAnswer(uint32_t leaf, uint32_t out[4]);

TRunResult executeInstruction(const TInstruction& insn, uint32_t address, TCpuState& cpu, TGuestMemory& memory);

// The instruction in code[0, length) read as the tracer reads it
// (guest_instruction.h) and executed with its memory operand at the address
// the registers form. operand16: the 16-bit default operand size. Bytes past
// length, more than 15 bytes and an FS prefix are Unsupported.
TRunResult runInstruction(const uint8_t* code, uint32_t length, TCpuState& cpu, TGuestMemory& memory,
                          bool operand16);

}  // namespace ryx::cpu

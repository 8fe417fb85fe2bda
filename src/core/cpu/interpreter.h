// Our own interpreter of one 32-bit x86 integer instruction: the tracer runs
// every instruction it does not emulate here, never on the host CPU.
#pragma once
#include <cstdint>

#include "core/cpu/guest_memory.h"

namespace ryx::cpu {

// Guest registers in x86 register-number order, and EFLAGS.
struct TCpuState {
  uint32_t regs[8];  // EAX ECX EDX EBX ESP EBP ESI EDI
  uint32_t eflags;
};

enum class TRunStatus : uint8_t { Ok, MemoryFault, DivideError, Unsupported };

struct TRunResult {
  TRunStatus status = TRunStatus::Ok;
  uint32_t faultAddress = 0;  // first guest address of the refused access (MemoryFault)
  bool faultWrite = false;    // that access was a write
  bool divideByZero = false;  // DivideError: the divisor was 0, not an overflowing quotient
};

// The EFLAGS bits an instruction may change: CF PF AF ZF SF DF OF. POPF/POPFD and
// SAHF load only these (of the bits they carry); bit 1 stays set and every other
// bit keeps its value.
constexpr uint32_t GuestFlagsMask = 0x0CD5;

// Runs the one instruction in code[0, length) (what the engine wrote into the slot:
// prefixes 66/67/F2/F3 as the engine counts them; its memory operands already
// absolute guest addresses), changing only cpu and memory. operand16: the 16-bit
// default operand size of 16-bit mode (a 66 prefix switches to 32 bits).
// Nothing outside the mapped regions is ever touched: such an access is MemoryFault.
//
// - Addresses are 32-bit unless a 67 prefix is present (16-bit ModRM for LEA and the
//   other memory forms, SI/DI for string forms); no segment base is ever added.
//   Segment prefixes (26 2E 36 3E 64 65) and LOCK (F0) are Unsupported: the engine
//   resolves FS:[n] into an absolute address of the FS cells before the slot runs.
// - F2/F3 do not repeat: a string instruction runs exactly one iteration (ESI/EDI
//   advance by DF, ECX is untouched); the caller counts ECX and decides on the next.
// - A repeated prefix has the effect of one.
// - RDTSC (0F 31) leaves 0 in EDX:EAX: the caller supplies its own counter.
// - Flags the CPU leaves undefined keep their value (see alu.h).
// - DIV/IDIV by zero or with an overflowing quotient: DivideError (divideByZero tells
//   which), nothing changed.
// - A faulting or unsupported instruction changes nothing.
// - Instructions with bytes past length, or longer than 15 bytes: Unsupported.
TRunResult runInstruction(const uint8_t* code, uint32_t length, TCpuState& cpu, TGuestMemory& memory,
                          bool operand16);

}  // namespace ryx::cpu

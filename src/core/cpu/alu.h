// Integer arithmetic of the interpreter with its EFLAGS effects, for operands of
// 1, 2 or 4 bytes. Every function takes EFLAGS in and out and changes only the
// flags the instruction defines.
//
// Our rule for the flags the CPU leaves undefined (AF after logic operations and
// shifts, OF after multi-bit shifts and rotates, CF after SHL/SHR by the operand
// width or more, SF/ZF/AF/PF after multiplication, all six after division):
// they keep their value.
#pragma once
#include <cstdint>

namespace ryx::cpu {

constexpr uint32_t FlagCF = 0x001;
constexpr uint32_t FlagPF = 0x004;
constexpr uint32_t FlagAF = 0x010;
constexpr uint32_t FlagZF = 0x040;
constexpr uint32_t FlagSF = 0x080;
constexpr uint32_t FlagDF = 0x400;
constexpr uint32_t FlagOF = 0x800;
constexpr uint32_t FlagsArith = FlagCF | FlagPF | FlagAF | FlagZF | FlagSF | FlagOF;

constexpr uint32_t sizeMask(int size) { return size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; }
constexpr uint32_t signBit(int size) { return 1u << (8 * size - 1); }
constexpr uint32_t signExtend(uint32_t v, int size) {
  return size == 4 ? v : size == 2 ? uint32_t(int32_t(int16_t(v))) : uint32_t(int32_t(int8_t(v)));
}

// SF, ZF and PF of a result.
uint32_t resultFlags(uint32_t r, int size);

// The eight operations of the ALU rows 00-3F and of group 80-83, by their reg
// field: ADD OR ADC SBB AND SUB XOR CMP. Returns the result (CMP: a, unchanged).
uint32_t aluOp(int op, uint32_t a, uint32_t b, int size, uint32_t& flags);

uint32_t incDec(bool dec, uint32_t a, int size, uint32_t& flags);
uint32_t negate(uint32_t a, int size, uint32_t& flags);

// Group C0/C1/D0-D3 by reg field: ROL ROR RCL RCR SHL SHR SAL SAR; the count is
// masked to five bits here.
uint32_t shiftOp(int op, uint32_t a, uint32_t count, int size, uint32_t& flags);

// Two- and three-operand IMUL: the product truncated to size; CF=OF when it did not fit.
uint32_t imulTruncated(uint32_t a, uint32_t b, int size, uint32_t& flags);

// DAA DAS AAA AAS (27 2F 37 3F) on AX, the flags they define.
uint32_t decimalAdjust(uint8_t opcode, uint32_t ax, uint32_t& flags);

// The x86 condition of code 0..15 (O NO B AE E NE BE A S NS P NP L GE LE G).
bool conditionTrue(int cc, uint32_t flags);

}  // namespace ryx::cpu

// Interpreter fuzz target: the input is a register state followed by
// instruction streams of up to 16 bytes each. Every step runs against two small
// regions (one at the top of the 32-bit space) inside guard bytes; a step never
// touches the guards, ASan guards the host buffers' ends, and a refused step
// changes no register. With EFLAGS bit 30 set in the input the steps also run
// the x87 and SSE classes, whose refused steps change no float register either.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/cpu/float_interpreter.h"
#include "core/cpu/interpreter.h"

namespace {

constexpr uint32_t RegionSize = 64;
constexpr uint32_t Guard = 16;
constexpr uint8_t GuardByte = 0x5A;
constexpr uint32_t Bases[] = {0x00001000, 0xFFFFFFC0};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ryx::cpu::TCpuState cpu{};
  if (size < sizeof cpu) return 0;
  std::memcpy(&cpu, data, sizeof cpu);
  data += sizeof cpu;
  size -= sizeof cpu;

  std::vector<uint8_t> buffer(2 * (Guard + RegionSize + Guard), GuardByte);
  ryx::cpu::TGuestMemory memory;
  for (int r = 0; r < 2; ++r) {
    uint8_t* region = buffer.data() + r * (Guard + RegionSize + Guard) + Guard;
    std::memset(region, 0, RegionSize);
    memory.map(Bases[r], RegionSize, region);
  }
  const bool operand16 = cpu.eflags & 0x80000000u;
  const bool floatUnits = !operand16 && (cpu.eflags & 0x40000000u);
  ryx::cpu::TFloatState fpu;
  while (size > 0) {
    // Exactly the instruction's bytes in their own buffer: ASan sees any read past them.
    size_t n = size < 16 ? size : 16;
    std::vector<uint8_t> code(data, data + n);
    ryx::cpu::TCpuState before = cpu;
    const ryx::cpu::TFloatState fpuBefore = fpu;
    ryx::cpu::TRunResult result = floatUnits
                                      ? ryx::cpu::runFloatInstruction(code.data(), uint32_t(n), cpu, fpu, memory)
                                      : ryx::cpu::runInstruction(code.data(), uint32_t(n), cpu, memory, operand16);
    if (result.status != ryx::cpu::TRunStatus::Ok) {
      check(std::memcmp(&cpu, &before, sizeof cpu) == 0);
      check(std::memcmp(&fpu, &fpuBefore, sizeof fpu) == 0);
    }
    check(((cpu.eflags ^ before.eflags) & ~ryx::cpu::GuestFlagsMask) == 0);
    data += n;
    size -= n;
  }
  for (int r = 0; r < 2; ++r) {
    const uint8_t* block = buffer.data() + r * (Guard + RegionSize + Guard);
    for (uint32_t i = 0; i < Guard; ++i) check(block[i] == GuardByte && block[Guard + RegionSize + i] == GuardByte);
  }
  return 0;
}

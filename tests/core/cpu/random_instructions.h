// Seeded random instructions of every class the interpreter runs, with random
// register states and memory, for the differential tests against Unicorn and
// the real CPU. Memory operands land in the test memory below.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/cpu/interpreter.h"

namespace ryx::cpu::test {

// The test address space: data at a 32-bit address, data reachable by 16-bit
// addresses, and the stack.
struct TTestMemory {
  static constexpr uint32_t DataBase = 0x00100000;
  static constexpr uint32_t LowBase = 0x00008000;
  static constexpr uint32_t StackBase = 0x00200000;
  static constexpr uint32_t Size = 0x1000;
  uint8_t data[Size];
  uint8_t low[Size];
  uint8_t stack[Size];

  void mapInto(TGuestMemory& memory) {
    memory.clear();
    memory.map(DataBase, Size, data);
    memory.map(LowBase, Size, low);
    memory.map(StackBase, Size, stack);
  }
};

struct TRandomInstruction {
  std::vector<uint8_t> bytes;
  uint32_t undefinedFlags = 0;  // flags the CPU leaves undefined for this instance
};

// Which encodings a class may produce: anything 32-bit code allows, or only
// register forms that mean the same in 64-bit mode (no memory, no ESP, no stack).
enum class TForms { Mode32, SameIn64 };

using TGenerator = TRandomInstruction (*)(std::mt19937& rng, TCpuState& cpu, TTestMemory& memory, TForms forms);

struct TInstructionClass {
  const char* name;
  TGenerator generate;
  bool sameIn64;  // has forms that run natively on x86-64
};

const std::vector<TInstructionClass>& instructionClasses();

// A random state: edge values mixed with random ones, arithmetic flags and DF
// random, bit 1 and IF set, ESP in the middle of the stack.
void randomState(std::mt19937& rng, TCpuState& cpu);
// Random bytes everywhere; the generators put edge values where operands lie.
void randomMemory(std::mt19937& rng, TTestMemory& memory);

std::string hexBytes(const std::vector<uint8_t>& bytes);
std::string stateText(const TCpuState& cpu);

}  // namespace ryx::cpu::test

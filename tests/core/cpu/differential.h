// What the differential tests share: running a generated instruction through
// the interpreter and comparing its outcome with an oracle's.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/cpu/alu.h"
#include "random_instructions.h"

namespace ryx::cpu::test {

struct TOutcome {
  bool ok = true;  // false: the instruction faulted (DivideError for the oracles)
  TCpuState cpu{};
  std::unique_ptr<TTestMemory> memory = std::make_unique<TTestMemory>();
};

// The same instruction for the interpreter in the 16-bit default operand size:
// its 66 prefix (among 67 and F0) is dropped, or one is added.
inline std::vector<uint8_t> toOperand16(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out = bytes;
  for (size_t i = 0; i < out.size() && (out[i] == 0x66 || out[i] == 0x67 || out[i] == 0xF0); ++i) {
    if (out[i] == 0x66) {
      out.erase(out.begin() + long(i));
      return out;
    }
  }
  out.insert(out.begin(), 0x66);
  return out;
}

// Runs the interpreter: the instruction as given, or its 16-bit-default twin.
inline TOutcome runOurs(const std::vector<uint8_t>& bytes, bool operand16, const TCpuState& cpu,
                        const TTestMemory& memory, TRunStatus& status) {
  TOutcome out;
  out.cpu = cpu;
  std::memcpy(out.memory.get(), &memory, sizeof memory);
  TGuestMemory map;
  out.memory->mapInto(map);
  std::vector<uint8_t> code = operand16 ? toOperand16(bytes) : bytes;
  status = runInstruction(code.data(), uint32_t(code.size()), out.cpu, map, operand16).status;
  out.ok = status == TRunStatus::Ok;
  return out;
}

// Compares everything the instruction defines: registers (ESP only when the
// oracle runs it), the flags it defines, the memory; bits the guest may not
// change must keep their value in our result.
inline void expectSameOutcome(const TOutcome& ours, const TOutcome& oracle, const TCpuState& before,
                              uint32_t undefinedFlags, bool compareEsp, bool compareMemory,
                              const std::string& what) {
  SCOPED_TRACE(what);
  for (int r = 0; r < 8; ++r) {
    if (r == 4 && !compareEsp) continue;
    EXPECT_EQ(ours.cpu.regs[r], oracle.cpu.regs[r]) << "register " << r;
  }
  const uint32_t compared = GuestFlagsMask & ~undefinedFlags;
  EXPECT_EQ(ours.cpu.eflags & compared, oracle.cpu.eflags & compared)
      << std::hex << "flags ours " << ours.cpu.eflags << " oracle " << oracle.cpu.eflags;
  EXPECT_EQ(ours.cpu.eflags & ~GuestFlagsMask, before.eflags & ~GuestFlagsMask);
  if (compareMemory) {
    EXPECT_EQ(0, std::memcmp(ours.memory.get(), oracle.memory.get(), sizeof(TTestMemory))) << "memory differs";
  }
}

// Runs `count` seeded random instructions of every class (with SameIn64 only the
// classes that have such forms) through the interpreter and the oracle, a
// callable (bytes, cpu, memory) -> TOutcome, and compares their outcomes. ESP
// and memory are compared when the oracle runs them (compareStackAndMemory).
template <class Oracle>
void compareWithOracle(TForms forms, uint32_t seed, int count, bool compareStackAndMemory, Oracle&& oracle) {
  auto memory = std::make_unique<TTestMemory>();
  int divideErrors = 0;
  for (const TInstructionClass& instructionClass : instructionClasses()) {
    if (forms == TForms::SameIn64 && !instructionClass.sameIn64) continue;
    std::mt19937 rng(seed);
    randomMemory(rng, *memory);
    for (int i = 0; i < count; ++i) {
      TCpuState cpu;
      randomState(rng, cpu);
      TRandomInstruction instruction = instructionClass.generate(rng, cpu, *memory, forms);
      const bool operand16 = (i & 3) == 3;
      std::string what = std::string(instructionClass.name) + ": " + hexBytes(instruction.bytes) +
                         (operand16 ? "(16-bit default) " : "") + stateText(cpu);
      TRunStatus status;
      TOutcome ours = runOurs(instruction.bytes, operand16, cpu, *memory, status);
      TOutcome theirs = oracle(instruction.bytes, cpu, *memory);
      ASSERT_TRUE(status == TRunStatus::Ok || status == TRunStatus::DivideError) << what;
      ASSERT_EQ(status == TRunStatus::Ok, theirs.ok) << what;
      if (status == TRunStatus::DivideError) {
        ++divideErrors;
        EXPECT_EQ(0, std::memcmp(&ours.cpu, &cpu, sizeof cpu)) << what;
        continue;
      }
      expectSameOutcome(ours, theirs, cpu, instruction.undefinedFlags, compareStackAndMemory,
                        compareStackAndMemory, what);
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(divideErrors, 0);
}

}  // namespace ryx::cpu::test

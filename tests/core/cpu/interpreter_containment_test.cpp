// Containment: a million steps of random instruction bytes from random register
// states over a few small regions (one at the top of the 32-bit space) never
// touch a byte beside them, and a refused step changes nothing. Under ASan any
// host access outside the buffers is caught as well.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/cpu/interpreter.h"

namespace ryx::cpu {
namespace {

constexpr uint32_t RegionSize = 256;
constexpr uint32_t Guard = 64;
constexpr uint32_t RegionBases[] = {0x00001000, 0x00002000, 0xFFFFFF00};
constexpr int RegionCount = 3;
constexpr uint8_t GuardByte = 0xA5;

// Opcodes of the classes the interpreter runs, to start most streams with.
constexpr uint8_t Opcodes[] = {0x01, 0x03, 0x11, 0x1B, 0x29, 0x31, 0x39, 0x69, 0x6B, 0x80, 0x81, 0x83, 0x84, 0x86,
                               0x87, 0x88, 0x89, 0x8B, 0x8D, 0x8F, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                               0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xC0, 0xC1, 0xC6, 0xC7, 0xD0, 0xD3, 0xF6, 0xF7,
                               0xFE, 0xFF, 0x50, 0x5C, 0x9C, 0x9D, 0x68, 0x0F, 0x66, 0x67, 0xF3};

uint32_t randomRegister(std::mt19937& rng) {
  switch (rng() % 3) {
    case 0: return RegionBases[rng() % RegionCount] + rng() % (RegionSize + 8) - 4;
    case 1: return rng() % 0x20000;
    default: return rng();
  }
}

TEST(InterpreterContainment, RandomStreamsStayInsideTheirRegions) {
  std::vector<uint8_t> buffer(RegionCount * (Guard + RegionSize + Guard), GuardByte);
  TGuestMemory memory;
  std::mt19937 rng(20261213);
  for (int r = 0; r < RegionCount; ++r) {
    uint8_t* region = buffer.data() + r * (Guard + RegionSize + Guard) + Guard;
    for (uint32_t i = 0; i < RegionSize; ++i) region[i] = uint8_t(rng());
    memory.map(RegionBases[r], RegionSize, region);
  }
  int ran = 0, faulted = 0;
  TCpuState cpu{};
  for (int step = 0; step < 1000000; ++step) {
    if (step % 64 == 0) {
      for (uint32_t& reg : cpu.regs) reg = randomRegister(rng);
      cpu.eflags = rng();
    }
    const uint32_t otherFlags = cpu.eflags & ~GuestFlagsMask;
    uint8_t code[16];
    for (uint8_t& b : code) b = uint8_t(rng());
    if (rng() % 4) code[0] = Opcodes[rng() % sizeof Opcodes];
    const uint32_t length = 1 + rng() % 16;
    const TCpuState before = cpu;
    TRunResult result = runInstruction(code, length, cpu, memory, (step & 7) == 7);
    if (result.status == TRunStatus::Ok) {
      ++ran;
      ASSERT_EQ(cpu.eflags & ~GuestFlagsMask, otherFlags) << "step " << step;
    } else {
      ++faulted;
      ASSERT_EQ(0, std::memcmp(&cpu, &before, sizeof cpu)) << "step " << step;
    }
  }
  for (int r = 0; r < RegionCount; ++r) {
    const uint8_t* block = buffer.data() + r * (Guard + RegionSize + Guard);
    for (uint32_t i = 0; i < Guard; ++i) {
      ASSERT_EQ(block[i], GuardByte);
      ASSERT_EQ(block[Guard + RegionSize + i], GuardByte);
    }
  }
  // Both outcomes are common: the streams exercise the work and the refusals.
  EXPECT_GT(ran, 100000);
  EXPECT_GT(faulted, 100000);
}

}  // namespace
}  // namespace ryx::cpu

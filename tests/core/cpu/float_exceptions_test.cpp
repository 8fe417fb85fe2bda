// What Unicorn does not model and the processor's manuals define: the x87
// and SSE exception flags and their masked answers (signalling NaNs, stack
// faults, integer overflow to the indefinite value), the rounding of the
// constants, the partial remainders' quotient bits, DAZ and FTZ, and the
// refusals: an unmasked exception or a misaligned operand changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/cpu/float_interpreter.h"
#include "core/cpu/guest_instruction.h"
#include "core/cpu/host_float_unit.h"
#include "random_instructions.h"

namespace ryx::cpu::test {
namespace {

constexpr uint32_t kData = TTestMemory::DataBase;

// The bytes of an instruction whose last four are the data address `offset`.
std::vector<uint8_t> at(std::vector<uint8_t> bytes, uint32_t offset) {
  const uint32_t address = kData + offset;
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(address >> (8 * i)));
  return bytes;
}

struct TMachine {
  TCpuState cpu{};
  TFloatState fpu{};
  std::unique_ptr<TTestMemory> memory = std::make_unique<TTestMemory>();
  TGuestMemory map;

  TMachine() {
    std::memset(memory.get(), 0, sizeof(TTestMemory));
    memory->mapInto(map);
    cpu.eflags = 0x202;
    fpu.control = TFloatState::kInitControl;
  }
  void put(uint32_t offset, const void* bytes, size_t n) { std::memcpy(memory->data + offset, bytes, n); }
  void putDouble(uint32_t offset, double v) { put(offset, &v, 8); }
  // Runs each instruction; the status of the first that is not Ok, else Ok.
  TRunStatus run(const std::vector<std::vector<uint8_t>>& program) {
    for (const auto& code : program) {
      const TRunStatus status = runFloatInstruction(code.data(), uint32_t(code.size()), cpu, fpu, map).status;
      if (status != TRunStatus::Ok) return status;
    }
    return TRunStatus::Ok;
  }
  const TExtended& st(uint32_t i) const { return fpu.physical[(fpu.top() + i) & 7]; }
  std::string stText(uint32_t i) const {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (int b = 9; b >= 0; --b) text += std::string{digits[st(i).bytes[b] >> 4], digits[st(i).bytes[b] & 15]};
    return text;
  }
};

const std::vector<uint8_t> kFld1 = {0xD9, 0xE8};

// x87 masked answers: each case runs a program and expects ST(0), the
// exception flags and C1 (and for the integer stores, the memory).
TEST(FloatExceptions, X87MaskedAnswers) {
  if (!kHostFloatUnit) GTEST_SKIP() << "no host float unit";
  struct TCase {
    const char* name;
    std::vector<std::vector<uint8_t>> program;
    const char* top;  // ST(0) as sign-exponent then significand, hex
    uint16_t flags;   // exception flags and the stack fault bit
    bool c1;
  };
  const std::vector<TCase> cases = {
      {"a signalling NaN loaded turns quiet, keeping its payload", {at({0xDD, 0x05}, 0x00)}, "7fffe000000000000000",
       kX87Invalid, false},
      {"a ninth push overflows to the indefinite value",
       {kFld1, kFld1, kFld1, kFld1, kFld1, kFld1, kFld1, kFld1, {0xD9, 0xEB}}, "ffffc000000000000000",
       kX87Invalid | kX87StackFault, true},
      {"an operand from an empty register underflows", {kFld1, {0xD8, 0xC1}}, "ffffc000000000000000",
       kX87Invalid | kX87StackFault, false},
      {"one divided by zero is infinity", {kFld1, {0xD9, 0xEE}, {0xDE, 0xF9}}, "7fff8000000000000000",
       kX87ZeroDivide, false},
      {"one third rounds up, which C1 tells", {kFld1, at({0xDC, 0x35}, 0x08)}, "3ffdaaaaaaaaaaaaaaab",
       kX87Precision, true},
      {"zero minus zero rounding down is minus zero",
       {at({0xD9, 0x2D}, 0x40), {0xD9, 0xEE}, {0xD9, 0xEE}, {0xDE, 0xE9}}, "80000000000000000000", 0, false},
      {"pi rounds to nearest", {{0xD9, 0xEB}}, "4000c90fdaa22168c235", 0, false},
      {"pi rounds down", {at({0xD9, 0x2D}, 0x40), {0xD9, 0xEB}}, "4000c90fdaa22168c234", 0, false},
      {"the square root of minus one is the indefinite value", {kFld1, {0xD9, 0xE0}, {0xD9, 0xFA}},
       "ffffc000000000000000", kX87Invalid, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMachine m;
    m.putDouble(0x00, 0);
    const uint64_t signalling = 0x7FF4000000000000ull;
    m.put(0x00, &signalling, 8);
    m.putDouble(0x08, 3.0);
    const uint16_t down = 0x077F;
    m.put(0x40, &down, 2);
    ASSERT_EQ(m.run(c.program), TRunStatus::Ok);
    EXPECT_EQ(m.stText(0), c.top);
    EXPECT_EQ(m.fpu.status & (kX87Exceptions | kX87StackFault), c.flags);
    EXPECT_EQ(bool(m.fpu.status & kX87C1), c.c1);
  }
}

// FIST/FISTP round by the control word; what does not fit is the integer
// indefinite value with Invalid.
TEST(FloatExceptions, X87IntegerStores) {
  if (!kHostFloatUnit) GTEST_SKIP() << "no host float unit";
  struct TCase {
    double value;
    uint16_t control;
    int64_t m16, m32, m64;
    bool invalid;
  };
  const TCase cases[] = {
      {2.5, 0x037F, 2, 2, 2, false},   {3.5, 0x037F, 4, 4, 4, false},    {2.5, 0x0B7F, 3, 3, 3, false},
      {-2.5, 0x077F, -3, -3, -3, false}, {-2.5, 0x0F7F, -2, -2, -2, false}, {40000.0, 0x037F, -32768, 40000, 40000, true},
      {1e10, 0x037F, -32768, INT32_MIN, 10000000000, true}, {1e19, 0x037F, -32768, INT32_MIN, INT64_MIN, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " control " + std::to_string(c.control));
    TMachine m;
    m.putDouble(0x00, c.value);
    m.put(0x40, &c.control, 2);
    ASSERT_EQ(m.run({at({0xD9, 0x2D}, 0x40), at({0xDD, 0x05}, 0x00), at({0xDF, 0x15}, 0x10), at({0xDB, 0x15}, 0x20),
                     at({0xDF, 0x3D}, 0x30)}),
              TRunStatus::Ok);
    int16_t m16;
    int32_t m32;
    int64_t m64;
    std::memcpy(&m16, m.memory->data + 0x10, 2);
    std::memcpy(&m32, m.memory->data + 0x20, 4);
    std::memcpy(&m64, m.memory->data + 0x30, 8);
    EXPECT_EQ(m16, c.m16);
    EXPECT_EQ(m32, c.m32);
    EXPECT_EQ(m64, c.m64);
    EXPECT_EQ(bool(m.fpu.status & kX87Invalid), c.invalid);
    EXPECT_EQ(m.fpu.tag, 0xFFFF);  // FISTP popped the one value
  }
}

// FPREM truncates the quotient, FPREM1 rounds it to nearest; both give its
// low three bits in C0 C3 C1 and clear C2 when the remainder is complete.
TEST(FloatExceptions, X87PartialRemainders) {
  if (!kHostFloatUnit) GTEST_SKIP() << "no host float unit";
  struct TCase {
    double dividend, divisor;
    bool ieee;
    const char* remainder;
    uint16_t conditions;
  };
  const TCase cases[] = {
      {7, 2, false, "3fff8000000000000000", kX87C3 | kX87C1},  // quotient 3
      {7, 2, true, "bfff8000000000000000", kX87C0},            // quotient 4
      {-7.5, 2, false, "bfffc000000000000000", kX87C3 | kX87C1},  // -1.5, quotient -3
      {1e30, 3, false, "", kX87C2},  // too far apart: a partial result
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.dividend) + (c.ieee ? " fprem1" : " fprem"));
    TMachine m;
    m.putDouble(0x00, c.divisor);
    m.putDouble(0x08, c.dividend);
    ASSERT_EQ(m.run({at({0xDD, 0x05}, 0x00), at({0xDD, 0x05}, 0x08), {0xD9, uint8_t(c.ieee ? 0xF5 : 0xF8)}}),
              TRunStatus::Ok);
    if (*c.remainder) EXPECT_EQ(m.stText(0), c.remainder);
    EXPECT_EQ(m.fpu.status & (kX87C0 | kX87C1 | kX87C2 | kX87C3), c.conditions);
  }
}

// An exception the control word unmasks is refused and changes nothing; one
// pending makes every waiting instruction refused, while FNSTSW and FNCLEX
// still run.
TEST(FloatExceptions, UnmaskedExceptionsAreRefused) {
  if (!kHostFloatUnit) GTEST_SKIP() << "no host float unit";
  TMachine m;
  const uint16_t zeroDivideUnmasked = 0x037B;
  m.put(0x40, &zeroDivideUnmasked, 2);
  ASSERT_EQ(m.run({kFld1, {0xD9, 0xEE}, at({0xD9, 0x2D}, 0x40)}), TRunStatus::Ok);
  const TFloatState before = m.fpu;
  EXPECT_EQ(m.run({{0xDE, 0xF9}}), TRunStatus::Unsupported);
  EXPECT_EQ(0, std::memcmp(&before, &m.fpu, sizeof before));

  TMachine pending;
  pending.fpu.status = kX87ZeroDivide;
  pending.fpu.control = zeroDivideUnmasked;
  EXPECT_EQ(pending.run({kFld1}), TRunStatus::Unsupported);
  EXPECT_EQ(pending.run({{0x9B}}), TRunStatus::Unsupported);
  EXPECT_EQ(pending.run({{0xDF, 0xE0}}), TRunStatus::Ok);
  EXPECT_EQ(pending.cpu.regs[0] & 0xFFFF, kX87ZeroDivide);
  EXPECT_EQ(pending.run({{0xDB, 0xE2}, kFld1}), TRunStatus::Ok);
}

// SSE: the masked answers with MXCSR's flags, DAZ and FTZ, an unmasked
// exception refused, a misaligned 16-byte operand a fault.
TEST(FloatExceptions, SseAnswersAndRefusals) {
  if (!kHostFloatUnit) GTEST_SKIP() << "no host float unit";
  const uint64_t denormal = 1;
  struct TCase {
    const char* name;
    uint32_t mxcsr;
    std::vector<std::vector<uint8_t>> program;
    TRunStatus status;
    uint64_t low;     // xmm0's low qword after
    uint32_t flags;   // MXCSR's exception flags after
    uint32_t eax;
  };
  const std::vector<TCase> cases = {
      {"one divided by zero", 0x1F80, {at({0xF2, 0x0F, 0x10, 0x05}, 0x08), at({0xF2, 0x0F, 0x5E, 0x05}, 0x10)},
       TRunStatus::Ok, 0x7FF0000000000000ull, 0x04, 0},
      {"a signalling NaN turns quiet", 0x1F80, {at({0xF2, 0x0F, 0x10, 0x05}, 0x18), at({0xF2, 0x0F, 0x58, 0x05}, 0x08)},
       TRunStatus::Ok, 0x7FFC000000000000ull, 0x01, 0},
      {"DAZ reads a denormal as zero", 0x1FC0, {at({0xF2, 0x0F, 0x10, 0x05}, 0x20), at({0xF2, 0x0F, 0x58, 0x05}, 0x10)},
       TRunStatus::Ok, 0, 0, 0},
      {"without DAZ the denormal stays", 0x1F80, {at({0xF2, 0x0F, 0x10, 0x05}, 0x20), at({0xF2, 0x0F, 0x58, 0x05}, 0x10)},
       TRunStatus::Ok, denormal, 0x02, 0},
      {"FTZ flushes a tiny result", 0x9F80, {at({0xF2, 0x0F, 0x10, 0x05}, 0x28), at({0xF2, 0x0F, 0x59, 0x05}, 0x28)},
       TRunStatus::Ok, 0, 0x30, 0},
      {"too large for an integer", 0x1F80, {at({0xF2, 0x0F, 0x2C, 0x05}, 0x30)}, TRunStatus::Ok, 0, 0x01, 0x80000000},
      {"an unmasked zero divide is refused", 0x1D80,
       {at({0xF2, 0x0F, 0x10, 0x05}, 0x08), at({0xF2, 0x0F, 0x5E, 0x05}, 0x10)}, TRunStatus::Unsupported,
       0x3FF0000000000000ull, 0, 0},
      {"MOVAPS from a misaligned operand faults", 0x1F80, {at({0x0F, 0x28, 0x05}, 0x08)}, TRunStatus::MemoryFault, 0,
       0, 0},
      {"MOVUPS from it does not", 0x1F80, {at({0x0F, 0x10, 0x05}, 0x08)}, TRunStatus::Ok, 0x3FF0000000000000ull, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMachine m;
    m.fpu.mxcsr = c.mxcsr;
    m.putDouble(0x08, 1.0);
    m.putDouble(0x10, 0.0);
    const uint64_t signalling = 0x7FF4000000000000ull;
    m.put(0x18, &signalling, 8);
    m.put(0x20, &denormal, 8);
    m.putDouble(0x28, 1e-200);
    m.putDouble(0x30, 1e10);
    EXPECT_EQ(m.run(c.program), c.status);
    uint64_t low;
    std::memcpy(&low, m.fpu.xmm[0], 8);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(m.fpu.mxcsr & kMxcsrExceptions, c.flags);
    EXPECT_EQ(m.cpu.regs[0], c.eax);
  }
}

}  // namespace
}  // namespace ryx::cpu::test

// The interpreter's own rules, beyond what the oracles compare: refused steps
// change nothing, prefixes, the guest EFLAGS bits, one string iteration.
#include "core/cpu/interpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ryx::cpu {
namespace {

// Two 256-byte regions at 0x1000 and 0x2000, so 0x1100 to 0x1FFF and everything outside both
// (0x0FFF, 0x3000, 0x5000) are unmapped and any access there faults.
constexpr uint32_t DataBase = 0x1000;
constexpr uint32_t StackBase = 0x2000;
constexpr uint32_t RegionSize = 0x100;

// A fresh guest for each case: data bytes hold their own offsets (data[i] == i), the stack starts
// zeroed, and every register holds a distinct value so any change shows. ESP is 0x2080, mid-stack;
// ESI is 0x1010 and EDI is 0x1020, inside the data.
struct Machine {
  uint8_t data[RegionSize] = {};
  uint8_t stack[RegionSize] = {};
  // Registers in x86 order EAX, ECX, EDX, EBX, ESP, EBP, ESI, EDI; EFLAGS 0x202 is the always-set
  // bit 1 plus IF.
  TCpuState cpu = {{0x11111111, 0x22222222, 0x33333333, 0x44444444, StackBase + 0x80, 0x66666666, DataBase + 0x10,
                    DataBase + 0x20},
                   0x202};
  // Maps this object's own arrays, so each case builds its own Machine rather than sharing one.
  TGuestMemory memory;

  Machine() {
    for (uint32_t i = 0; i < RegionSize; ++i) data[i] = uint8_t(i);
    memory.map(DataBase, RegionSize, data);
    memory.map(StackBase, RegionSize, stack);
  }
  // operand16 runs with a 16-bit default operand size; a 66 prefix then selects 32 bits.
  TRunResult run(const std::vector<uint8_t>& code, bool operand16 = false) {
    return runInstruction(code.data(), uint32_t(code.size()), cpu, memory, operand16);
  }
};

// Equal only if registers, EFLAGS and every byte of both regions match.
bool sameMachine(const Machine& a, const Machine& b) {
  return std::memcmp(&a.cpu, &b.cpu, sizeof a.cpu) == 0 && std::memcmp(a.data, b.data, RegionSize) == 0 &&
         std::memcmp(a.stack, b.stack, RegionSize) == 0;
}

// One instruction the interpreter must refuse; faultAddress and faultWrite matter only when status
// is MemoryFault.
struct RefusedCase {
  const char* name;
  std::vector<uint8_t> code;
  void (*setup)(TCpuState&);
  TRunStatus status;
  uint32_t faultAddress;
  bool faultWrite;
};

// Setup for cases that run from the Machine's default state.
void none(TCpuState&) {}

// The two divide errors raise different exceptions.
TEST(Interpreter, DivideErrorsTellZeroFromOverflow) {
  // F6/F7 with reg field 6 is DIV and 7 is IDIV. "IDIV by a zero byte" sets EBX to 0x100, so the
  // divisor BL is 0 although EBX is not. "DIV quotient too large" divides AX = 0x1000 by BL =
  // 0x10, giving 0x100, which does not fit in AL.
  const struct {
    const char* name;
    std::vector<uint8_t> code;
    void (*setup)(TCpuState&);
    bool byZero;
  } cases[] = {
      {"DIV by zero", {0xF7, 0xF3}, [](TCpuState& c) { c.regs[3] = 0; }, true},
      {"IDIV by a zero byte", {0xF6, 0xFB}, [](TCpuState& c) { c.regs[3] = 0x100; }, true},
      {"DIV quotient too large", {0xF6, 0xF3}, [](TCpuState& c) { c.regs[0] = 0x1000; c.regs[3] = 0x10; }, false},
      {"IDIV of the smallest dividend by -1", {0xF7, 0xFB},
       [](TCpuState& c) { c.regs[0] = 0; c.regs[2] = 0x80000000; c.regs[3] = 0xFFFFFFFF; }, false},
  };
  // Each case gets a fresh Machine, so no setup leaks into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    c.setup(machine.cpu);
    TRunResult result = machine.run(c.code);
    EXPECT_EQ(result.status, TRunStatus::DivideError);
    EXPECT_EQ(result.divideByZero, c.byZero);
  }
}

TEST(Interpreter, RefusedStepsChangeNothing) {
  // Fault addresses are the first byte of the refused access. ADD [0x10FE], EAX covers 0x10FE to
  // 0x1101 and crosses the data end at 0x1100. PUSH with ESP = 0x2002 writes at 0x1FFE. BT
  // [0x1000], EAX with EAX = 0x11111111 selects the dword (0x11111111 >> 5) * 4 bytes above. BTS
  // with EAX = 0xFFFFFFE0 (-32) selects one dword below, 0x0FFC. STOSB under 67 uses DI = 0x3000
  // from EDI = 0x00013000.
  const RefusedCase cases[] = {
      {"read outside every region", {0x8B, 0x05, 0x00, 0x50, 0x00, 0x00}, none, TRunStatus::MemoryFault, 0x5000, false},
      {"dword straddling a region's end", {0x01, 0x05, 0xFE, 0x10, 0x00, 0x00}, none, TRunStatus::MemoryFault, 0x10FE, true},
      {"CMP reads only", {0x39, 0x05, 0xFE, 0x10, 0x00, 0x00}, none, TRunStatus::MemoryFault, 0x10FE, false},
      {"address wrapping around 4 GB", {0x8B, 0x05, 0xFF, 0xFF, 0xFF, 0xFF}, none, TRunStatus::MemoryFault, 0xFFFFFFFF, false},
      {"MOVSD with the destination outside", {0xA5}, [](TCpuState& c) { c.regs[7] = 0x3000; },
       TRunStatus::MemoryFault, 0x3000, true},
      {"MOVSD with the source outside", {0xA5}, [](TCpuState& c) { c.regs[6] = 0x0FFE; }, TRunStatus::MemoryFault,
       0x0FFE, false},
      {"PUSH below the stack", {0x50}, [](TCpuState& c) { c.regs[4] = StackBase + 2; }, TRunStatus::MemoryFault,
       StackBase - 2, true},
      {"POP above the stack", {0x58}, [](TCpuState& c) { c.regs[4] = StackBase + RegionSize - 2; },
       TRunStatus::MemoryFault, StackBase + RegionSize - 2, false},
      {"POP to memory outside", {0x8F, 0x05, 0x00, 0x50, 0x00, 0x00}, none, TRunStatus::MemoryFault, 0x5000, true},
      {"PUSH from memory outside", {0xFF, 0x35, 0x00, 0x50, 0x00, 0x00}, none, TRunStatus::MemoryFault, 0x5000, false},
      {"STOSB through a 16-bit DI", {0x67, 0xAA}, [](TCpuState& c) { c.regs[7] = 0x00013000; },
       TRunStatus::MemoryFault, 0x3000, true},
      {"DIV by zero", {0xF7, 0xF3}, [](TCpuState& c) { c.regs[3] = 0; }, TRunStatus::DivideError, 0, false},
      {"DIV quotient too large", {0xF6, 0xF3}, [](TCpuState& c) { c.regs[0] = 0x1000; c.regs[3] = 0x10; },
       TRunStatus::DivideError, 0, false},
      {"IDIV of the smallest dividend by -1", {0xF7, 0xFB},
       [](TCpuState& c) { c.regs[0] = 0; c.regs[2] = 0x80000000; c.regs[3] = 0xFFFFFFFF; },
       TRunStatus::DivideError, 0, false},
      {"IDIV -128 by -1 in bytes", {0xF6, 0xFB}, [](TCpuState& c) { c.regs[0] = 0xFF80; c.regs[3] = 0xFF; },
       TRunStatus::DivideError, 0, false},
      {"FS prefix", {0x64, 0xA1, 0x00, 0x00, 0x00, 0x00}, none, TRunStatus::Unsupported, 0, false},
      {"LOCK on a register destination", {0xF0, 0x01, 0xC0}, none, TRunStatus::Unsupported, 0, false},
      {"LOCK on CMP", {0xF0, 0x39, 0x05, 0x00, 0x10, 0x00, 0x00}, none, TRunStatus::Unsupported, 0, false},
      {"LOCK on MOV", {0xF0, 0x89, 0x05, 0x00, 0x10, 0x00, 0x00}, none, TRunStatus::Unsupported, 0, false},
      {"LOCK on BT, which only reads", {0xF0, 0x0F, 0xA3, 0x05, 0x00, 0x10, 0x00, 0x00}, none,
       TRunStatus::Unsupported, 0, false},
      {"F3 0F BC is TZCNT, not BSF", {0xF3, 0x0F, 0xBC, 0xC1}, none, TRunStatus::Unsupported, 0, false},
      {"F3 0F BD is LZCNT, not BSR", {0xF3, 0x0F, 0xBD, 0xC1}, none, TRunStatus::Unsupported, 0, false},
      {"F3 0F B8 is POPCNT", {0xF3, 0x0F, 0xB8, 0xC1}, none, TRunStatus::Unsupported, 0, false},
      {"CMPXCHG8B with a register operand", {0x0F, 0xC7, 0xC8}, none, TRunStatus::Unsupported, 0, false},
      {"CMPXCHG8B's qword straddling a region's end", {0x0F, 0xC7, 0x0D, 0xFC, 0x10, 0x00, 0x00}, none,
       TRunStatus::MemoryFault, 0x10FC, true},
      {"BT group with reg field 0", {0x0F, 0xBA, 0xC0, 0x01}, none, TRunStatus::Unsupported, 0, false},
      {"BT's register offset selects a dword far beyond the operand", {0x0F, 0xA3, 0x05, 0x00, 0x10, 0x00, 0x00},
       none, TRunStatus::MemoryFault, 0x1000 + (0x11111111 >> 5) * 4, false},
      {"BTS's register offset selects a dword below the regions", {0x0F, 0xAB, 0x05, 0x00, 0x10, 0x00, 0x00},
       [](TCpuState& c) { c.regs[0] = 0xFFFFFFE0; }, TRunStatus::MemoryFault, 0x0FFC, true},
      {"CMOV reads its source when the condition fails", {0x0F, 0x44, 0x05, 0x00, 0x50, 0x00, 0x00}, none,
       TRunStatus::MemoryFault, 0x5000, false},
      {"CMPXCHG's destination is a write either way", {0x0F, 0xB1, 0x0D, 0xFE, 0x10, 0x00, 0x00}, none,
       TRunStatus::MemoryFault, 0x10FE, true},
      {"CLI", {0xFA}, none, TRunStatus::Unsupported, 0, false},
      {"STI", {0xFB}, none, TRunStatus::Unsupported, 0, false},
      {"LEA with a register operand", {0x8D, 0xC1}, none, TRunStatus::Unsupported, 0, false},
      {"MOV group with reg field 1", {0xC7, 0xC8, 1, 2, 3, 4}, none, TRunStatus::Unsupported, 0, false},
      {"POP group with reg field 1", {0x8F, 0xC8}, none, TRunStatus::Unsupported, 0, false},
      {"CALL through memory", {0xFF, 0x15, 0x00, 0x10, 0x00, 0x00}, none, TRunStatus::Unsupported, 0, false},
      {"a branch", {0x74, 0x05}, none, TRunStatus::Unsupported, 0, false},
      {"AAM in another base than 10", {0xD4, 0x08}, none, TRunStatus::Unsupported, 0, false},
      {"immediate cut off", {0x05, 0x01, 0x02}, none, TRunStatus::Unsupported, 0, false},
      {"displacement cut off", {0x8B, 0x05, 0x00, 0x10}, none, TRunStatus::Unsupported, 0, false},
      {"no bytes", {}, none, TRunStatus::Unsupported, 0, false},
      {"longer than 15 bytes",
       {0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x40},
       none, TRunStatus::Unsupported, 0, false},
  };
  // Divide errors and unsupported forms must also leave everything untouched, not just memory
  // faults.
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    c.setup(machine.cpu);
    // A second Machine starts with the same region contents; only the registers from setup are
    // copied across, so sameMachine compares against the untouched starting state.
    Machine before;
    before.cpu = machine.cpu;
    TRunResult result = machine.run(c.code);
    EXPECT_EQ(result.status, c.status);
    // Other refusals carry zeros in the table that are never checked.
    if (c.status == TRunStatus::MemoryFault) {
      EXPECT_EQ(result.faultAddress, c.faultAddress);
      EXPECT_EQ(result.faultWrite, c.faultWrite);
    }
    EXPECT_TRUE(sameMachine(machine, before));
  }
}

// A step that must succeed, with one register or EFLAGS checked afterwards.
struct RunCase {
  const char* name;
  std::vector<uint8_t> code;
  bool operand16;
  void (*setup)(TCpuState&);
  int reg;  // register to check, or -1 for EFLAGS
  uint32_t expected;
};

// Worked values. 66 66 B8 34 12 writes only AX, keeping 0x1111 above it. 67 8D 40 10 gives BX + SI
// + 0x10 = 0x4444 + 0x1010 + 0x10 = 0x5464. POPFD of 0x0FFFFF0F over 0x00200202 sets CF, PF, DF
// and OF, but TF, bit 3, IOPL, NT and bits 16-27 stay as before, giving 0x00200E07. LAHF from
// 0xAFF puts 0xD7 in AH. In BT with EAX = -13, the offset selects the dword at 0x100C, bit 19. ADD
// EAX, EAX gives 0x22222222 with PF set, keeping TF and bits 18 and 21.
TEST(Interpreter, PrefixesSizesAndFlagRules) {
  const RunCase cases[] = {
      {"repeated 66 counts once", {0x66, 0x66, 0xB8, 0x34, 0x12}, false, none, 0, 0x11111234},
      {"66 in 16-bit mode selects 32 bits", {0x66, 0xB8, 0x78, 0x56, 0x34, 0x12}, true, none, 0, 0x12345678},
      {"16-bit default", {0xB8, 0x34, 0x12}, true, none, 0, 0x11111234},
      {"REP MOVSB runs one iteration and leaves ECX", {0xF3, 0xA4}, false, none, 1, 0x22222222},
      {"one iteration advances ESI", {0xF3, 0xA4}, false, none, 6, DataBase + 0x11},
      {"DF set walks down", {0xA5}, false, [](TCpuState& c) { c.eflags |= 0x400; }, 7, DataBase + 0x1C},
      {"PAUSE", {0xF3, 0x90}, false, none, 1, 0x22222222},
      {"LEA with 16-bit addressing: BX+SI+10h", {0x67, 0x8D, 0x40, 0x10}, false, none, 0, 0x4444 + 0x1010 + 0x10},
      {"LEA with SIB", {0x8D, 0x04, 0x1E}, false, none, 0, 0x44444444 + DataBase + 0x10},
      {"16-bit addressing keeps the upper half of EDI", {0x67, 0xAA}, false,
       [](TCpuState& c) { c.regs[7] = 0xABCD1020; }, 7, 0xABCD1021},
      {"16-bit PUSH moves ESP by 2", {0x50}, true, none, 4, StackBase + 0x7E},
      {"POP [ESP] addresses with the popped ESP", {0x8F, 0x04, 0x24}, false,
       [](TCpuState& c) { c.regs[0] = 0; }, 4, StackBase + 0x84},
      {"POPFD loads only the guest bits", {0x9D}, false, [](TCpuState& c) { c.eflags = 0x00200202; }, -1,
       0x00200E07},
      {"SAHF loads SF ZF AF PF CF", {0x9E}, false, [](TCpuState& c) { c.regs[0] = 0xFF00; }, -1, 0x202 | 0xD5},
      {"LAHF", {0x9F}, false, [](TCpuState& c) { c.eflags = 0xAFF; }, 0, 0x1111D711},
      {"BT with a negative register offset reads the dword below", {0x0F, 0xA3, 0x05, 0x10, 0x10, 0x00, 0x00},
       false, [](TCpuState& c) { c.regs[0] = 0xFFFFFFF3; }, -1, 0x203},
      {"BSF of 0 leaves the destination", {0x0F, 0xBC, 0xC3}, false, [](TCpuState& c) { c.regs[3] = 0; }, 0,
       0x11111111},
      {"CPUID leaf 0: EBX", {0x0F, 0xA2}, false, [](TCpuState& c) { c.regs[0] = 0; }, 3, 0x756E6547},
      {"CPUID leaf 0: the maximum leaf", {0x0F, 0xA2}, false, [](TCpuState& c) { c.regs[0] = 0; }, 0, 1},
      {"CPUID leaf 1: the features in EDX", {0x0F, 0xA2}, false, [](TCpuState& c) { c.regs[0] = 1; }, 2,
       0x00008110},
      {"CPUID beyond the maximum leaf: zeros", {0x0F, 0xA2}, false, [](TCpuState& c) { c.regs[0] = 0x80000000; }, 1,
       0},
      {"arithmetic keeps the other bits", {0x01, 0xC0}, false, [](TCpuState& c) { c.eflags = 0x00240302; }, -1,
       0x00240306},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    // The stack is set before setup runs so every case sees the same popped dword at ESP = 0x2080.
    std::memset(machine.stack, 0xFF, RegionSize);
    machine.stack[0x80] = 0x0F;  // the popped dword: all bits but 4-7 of the low byte
    machine.stack[0x81] = 0xFF;
    machine.stack[0x82] = 0xFF;
    machine.stack[0x83] = 0x0F;
    c.setup(machine.cpu);
    // The register check means nothing unless the step ran, so a refusal stops this case here.
    ASSERT_EQ(machine.run(c.code, c.operand16).status, TRunStatus::Ok);
    EXPECT_EQ(c.reg < 0 ? machine.cpu.eflags : machine.cpu.regs[c.reg], c.expected) << std::hex;
  }
}

// PUSHFD from 0x30A97 stores at ESP - 4 = 0x207C. The image loses bits 16 and 17, leaving 0xA97 in
// the three low bytes checked here.
TEST(Interpreter, PushedFlagsImageAndPoppedMemory) {
  Machine machine;
  machine.cpu.eflags = 0x30A97;
  ASSERT_EQ(machine.run({0x9C}).status, TRunStatus::Ok);
  EXPECT_EQ(machine.stack[0x7C] | machine.stack[0x7D] << 8 | machine.stack[0x7E] << 16, 0xA97);
  // POP [ESP]: the value lands at the top after the pop.
  machine.cpu.regs[4] = StackBase + 0x80;
  std::memcpy(machine.stack + 0x80, "\x78\x56\x34\x12", 4);
  // The pop reads 0x12345678 at 0x2080 and moves ESP to 0x2084 before the destination [ESP] is
  // computed, so the value lands at 0x2084.
  ASSERT_EQ(machine.run({0x8F, 0x04, 0x24}).status, TRunStatus::Ok);
  EXPECT_EQ(0, std::memcmp(machine.stack + 0x84, "\x78\x56\x34\x12", 4));
}

// at(address, size) returns a host pointer only when the whole range lies in one mapped region,
// otherwise null.
TEST(GuestMemory, AccessesWhollyInsideOneRegion) {
  uint8_t a[16], b[16];
  TGuestMemory memory;
  memory.map(0x100, 16, a);
  memory.map(0x110, 16, b);  // adjacent: an access across the seam is refused
  EXPECT_EQ(memory.at(0x100, 16), a);
  EXPECT_EQ(memory.at(0x10C, 4), a + 12);
  // 0x10D + 4 reaches 0x110, one byte into b.
  EXPECT_EQ(memory.at(0x10D, 4), nullptr);
  EXPECT_EQ(memory.at(0x110, 1), b);
  EXPECT_EQ(memory.at(0x11F, 1), b + 15);
  EXPECT_EQ(memory.at(0x120, 1), nullptr);
  // The range starts one byte below a, so it is refused although its second byte is mapped.
  EXPECT_EQ(memory.at(0xFF, 2), nullptr);
  // The range would wrap past 0xFFFFFFFF to 0, so it is refused.
  EXPECT_EQ(memory.at(0xFFFFFFFF, 2), nullptr);
  // clear drops every mapping, so a previously valid address returns null.
  memory.clear();
  EXPECT_EQ(memory.at(0x100, 1), nullptr);
}

}  // namespace
}  // namespace ryx::cpu

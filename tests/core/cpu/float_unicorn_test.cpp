// The interpreter's x87 and SSE classes against Unicorn: short programs that
// load edge values (NaNs, infinities, denormals, the extremes of every
// format), under every rounding mode and precision, then run the class's
// forms; the float registers, the flags, the integer registers and memory
// must agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/cpu/float_interpreter.h"
#include "core/cpu/guest_instruction.h"
#include "core/cpu/host_float_unit.h"
#include "random_instructions.h"

#ifdef RYX_HAVE_UNICORN
#include <unicorn/unicorn.h>

namespace ryx::cpu::test {
namespace {

constexpr uint32_t kCodeBase = 0x1000;
constexpr uint32_t kData = TTestMemory::DataBase;
constexpr int kRegisterIds[8] = {UC_X86_REG_EAX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_EBX,
                                 UC_X86_REG_ESP, UC_X86_REG_EBP, UC_X86_REG_ESI, UC_X86_REG_EDI};

// Where the edge values lie in the data memory. Unicorn turns a signalling
// NaN into the default NaN where the processor keeps its payload, so the
// signalling NaNs are checked in float_exceptions_test.cpp.
constexpr uint32_t kDoubles = 0x000, kSingles = 0x200, kInt32s = 0x300, kInt16s = 0x380, kInt64s = 0x400,
                   kExtendeds = 0x500, kControl = 0xF00, kScratch = 0xE00;

const std::vector<double>& edgeDoubles() {
  static const std::vector<double> values = {
      1.5, -2.25, 0.0, -0.0, 1.0 / 3.0, 3.0, -7.0, 0.5, 2.5, -2.5, 1e300, -1e-300,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(), 9.3e18, -9.3e18, 65536.5,
      2147483648.0, -2147483648.5, 0.1};
  return values;
}

struct TFloatOutcome {
  bool ok = true;
  TCpuState cpu{};
  TFloatState fpu{};
  std::unique_ptr<TTestMemory> memory = std::make_unique<TTestMemory>();
};

class TUnicorn {
 public:
  TUnicorn() {
    if (uc_open(UC_ARCH_X86, UC_MODE_32, &uc_) != UC_ERR_OK) {
      uc_ = nullptr;
      return;
    }
    uc_mem_map(uc_, kCodeBase, 0x1000, UC_PROT_ALL);
    for (uint32_t base : {TTestMemory::DataBase, TTestMemory::LowBase, TTestMemory::StackBase})
      uc_mem_map(uc_, base, TTestMemory::Size, UC_PROT_READ | UC_PROT_WRITE);
  }
  ~TUnicorn() {
    if (uc_) uc_close(uc_);
  }
  bool available() const { return uc_ != nullptr; }

  TFloatOutcome run(const std::vector<uint8_t>& code, const TCpuState& cpu, const TTestMemory& memory) {
    TFloatOutcome out;
    uc_mem_write(uc_, kCodeBase, code.data(), code.size());
    uc_mem_write(uc_, TTestMemory::DataBase, memory.data, TTestMemory::Size);
    uc_mem_write(uc_, TTestMemory::StackBase, memory.stack, TTestMemory::Size);
    for (int r = 0; r < 8; ++r) uc_reg_write(uc_, kRegisterIds[r], &cpu.regs[r]);
    uc_reg_write(uc_, UC_X86_REG_EFLAGS, &cpu.eflags);
    uint32_t mxcsr = TFloatState::kInitMxcsr;
    uc_reg_write(uc_, UC_X86_REG_MXCSR, &mxcsr);
    const uint8_t zeros[16] = {};
    for (int i = 0; i < 8; ++i) uc_reg_write(uc_, UC_X86_REG_XMM0 + i, zeros);
    const uint64_t end = kCodeBase + code.size();
    out.ok = uc_emu_start(uc_, kCodeBase, end, 0, 0) == UC_ERR_OK;
    uint32_t eip = 0;
    uc_reg_read(uc_, UC_X86_REG_EIP, &eip);
    out.ok = out.ok && eip == end;
    for (int r = 0; r < 8; ++r) uc_reg_read(uc_, kRegisterIds[r], &out.cpu.regs[r]);
    uc_reg_read(uc_, UC_X86_REG_EFLAGS, &out.cpu.eflags);
    uc_reg_read(uc_, UC_X86_REG_FPCW, &out.fpu.control);
    uc_reg_read(uc_, UC_X86_REG_FPSW, &out.fpu.status);
    uc_reg_read(uc_, UC_X86_REG_FPTAG, &out.fpu.tag);
    for (int i = 0; i < 8; ++i) {
      uint8_t value[16] = {};
      uc_reg_read(uc_, UC_X86_REG_FP0 + i, value);
      std::memcpy(out.fpu.physical[i].bytes, value, 10);
      uc_reg_read(uc_, UC_X86_REG_XMM0 + i, out.fpu.xmm[i]);
    }
    uc_reg_read(uc_, UC_X86_REG_MXCSR, &out.fpu.mxcsr);
    uc_mem_read(uc_, TTestMemory::DataBase, out.memory->data, TTestMemory::Size);
    uc_mem_read(uc_, TTestMemory::StackBase, out.memory->stack, TTestMemory::Size);
    return out;
  }

 private:
  uc_engine* uc_ = nullptr;
};

// Runs the program instruction by instruction through the interpreter.
TFloatOutcome runOurs(const std::vector<uint8_t>& code, const TCpuState& cpu, const TTestMemory& memory) {
  TFloatOutcome out;
  out.cpu = cpu;
  std::memcpy(out.memory.get(), &memory, sizeof memory);
  TGuestMemory map;
  out.memory->mapInto(map);
  uint32_t at = 0;
  while (at < code.size()) {
    TGuestInstruction guest;
    readGuestInstruction(code.data() + at, uint32_t(code.size() - at), 0, false, false, guest);
    if (runFloatInstruction(code.data() + at, uint32_t(code.size() - at), out.cpu, out.fpu, map).status !=
        TRunStatus::Ok) {
      out.ok = false;
      return out;
    }
    at += guest.length();
  }
  return out;
}

// What the programs compare: TOP, and C0-C3 where the instructions define
// them. Unicorn keeps neither the x87 exception flags nor C1's rounding bit
// (float_exceptions_test.cpp checks those), and its tag word is compared as
// empty or not.
constexpr uint16_t kTop = 0x3800;
struct TCompare {
  uint16_t statusMask = kTop;
  bool xmm = false;
};

std::string hexText(const uint8_t* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < n; ++i) text += std::string{digits[bytes[i] >> 4], digits[bytes[i] & 15], ' '};
  return text;
}

void expectSame(const TFloatOutcome& ours, const TFloatOutcome& theirs, const TCompare& compare) {
  ASSERT_EQ(ours.ok, theirs.ok);
  if (!ours.ok) return;
  for (int r = 0; r < 8; ++r) EXPECT_EQ(ours.cpu.regs[r], theirs.cpu.regs[r]) << "register " << r;
  EXPECT_EQ(ours.cpu.eflags & GuestFlagsMask, theirs.cpu.eflags & GuestFlagsMask);
  EXPECT_EQ(ours.fpu.control, theirs.fpu.control);
  EXPECT_EQ(ours.fpu.status & compare.statusMask, theirs.fpu.status & compare.statusMask)
      << std::hex << "status ours " << ours.fpu.status << " theirs " << theirs.fpu.status;
  for (int i = 0; i < 8; ++i) {
    const bool empty = (ours.fpu.tag >> (2 * i) & 3) == 3;
    EXPECT_EQ(empty, (theirs.fpu.tag >> (2 * i) & 3) == 3) << "tag of R" << i;
    if (!empty) {
      EXPECT_EQ(hexText(ours.fpu.physical[i].bytes, 10), hexText(theirs.fpu.physical[i].bytes, 10)) << "R" << i;
    }
    if (compare.xmm) {
      EXPECT_EQ(hexText(ours.fpu.xmm[i], 16), hexText(theirs.fpu.xmm[i], 16)) << "xmm" << i;
    }
  }
  if (compare.xmm) {  // Unicorn keeps no exception flags in MXCSR either
    EXPECT_EQ(ours.fpu.mxcsr & ~kMxcsrExceptions, theirs.fpu.mxcsr & ~kMxcsrExceptions);
  }
  for (uint32_t i = 0; i < TTestMemory::Size; i += 16) {
    if (std::memcmp(ours.memory->data + i, theirs.memory->data + i, 16)) {
      EXPECT_EQ(hexText(ours.memory->data + i, 16), hexText(theirs.memory->data + i, 16)) << "memory at " << i;
      break;
    }
  }
}

// A program builder: x87 memory forms address the data memory absolutely.
struct TProgram {
  std::vector<uint8_t> bytes;
  TProgram& raw(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  // An escape with a [disp32] memory operand.
  TProgram& memory(uint8_t opcode, uint32_t reg, uint32_t offset, std::initializer_list<uint8_t> prefix = {}) {
    bytes.insert(bytes.end(), prefix);
    const uint32_t address = kData + offset;
    bytes.insert(bytes.end(), {opcode, uint8_t(reg << 3 | 5), uint8_t(address), uint8_t(address >> 8),
                               uint8_t(address >> 16), uint8_t(address >> 24)});
    return *this;
  }
  TProgram& loadDouble(size_t index) { return memory(0xDD, 0, uint32_t(kDoubles + 8 * index)); }
};

class FloatVersusUnicorn : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!oracle_.available()) GTEST_SKIP() << "Unicorn cannot open an x86 engine";
    std::memset(memory_.get(), 0, sizeof(TTestMemory));
    const auto& doubles = edgeDoubles();
    for (size_t i = 0; i < doubles.size(); ++i) {
      std::memcpy(memory_->data + kDoubles + 8 * i, &doubles[i], 8);
      const float single = float(doubles[i]);
      std::memcpy(memory_->data + kSingles + 4 * i, &single, 4);
    }
    const int32_t int32s[] = {0, 1, -1, 2147483647, -2147483647 - 1, 12345, -98765, 3};
    const int16_t int16s[] = {0, 1, -1, 32767, -32768, 1234, -4321, 7};
    const int64_t int64s[] = {0, 1, -1, INT64_MAX, INT64_MIN, 123456789012345LL, -3, 1LL << 53 | 1};
    std::memcpy(memory_->data + kInt32s, int32s, sizeof int32s);
    std::memcpy(memory_->data + kInt16s, int16s, sizeof int16s);
    std::memcpy(memory_->data + kInt64s, int64s, sizeof int64s);
    // Extended values no double holds: the largest, the smallest denormal, a
    // pseudo-denormal, one with a long significand.
    const uint8_t extendeds[][10] = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F},
                                     {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x01, 0x00},
                                     {1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}};
    std::memcpy(memory_->data + kExtendeds, extendeds, sizeof extendeds);
    cpu_ = TCpuState{};
    cpu_.regs[4] = TTestMemory::StackBase + 0x800;
    cpu_.eflags = 0x202;
  }

  // FNINIT, then the control word, then the program.
  void check(const TProgram& program, uint16_t control, const std::string& what, TCompare compare = {}) {
    SCOPED_TRACE(what + " control " + std::to_string(control) + ": " + hexBytes(program.bytes));
    std::memcpy(memory_->data + kControl, &control, 2);
    TProgram full;
    full.raw({0xDB, 0xE3}).memory(0xD9, 5, kControl);
    full.bytes.insert(full.bytes.end(), program.bytes.begin(), program.bytes.end());
    TFloatOutcome ours = runOurs(full.bytes, cpu_, *memory_);
    TFloatOutcome theirs = oracle_.run(full.bytes, cpu_, *memory_);
    expectSame(ours, theirs, compare);
    ++checked_;
  }

  // The control words tried: each rounding mode at 64-bit precision, and
  // nearest at 53 and 24 bits.
  static std::vector<uint16_t> controls() { return {0x037F, 0x077F, 0x0B7F, 0x0F7F, 0x027F, 0x007F}; }

  TUnicorn oracle_;
  std::unique_ptr<TTestMemory> memory_ = std::make_unique<TTestMemory>();
  TCpuState cpu_{};
  int checked_ = 0;
};

// FADD FMUL FSUB FSUBR FDIV FDIVR in every form, over pairs of edge values.
TEST_F(FloatVersusUnicorn, X87Arithmetic) {
  const size_t n = edgeDoubles().size();
  for (uint32_t reg : {0u, 1u, 4u, 5u, 6u, 7u}) {
    for (uint16_t control : controls()) {
      for (size_t a = 0; a < n; ++a) {
        for (size_t b = (a * 7 + reg) % 5; b < n; b += 5) {
          const uint8_t rm = uint8_t(0xC0 | reg << 3 | 1);
          TProgram registers;  // D8 st,st(1); DC st(1),st; DE ...p st(1),st
          registers.loadDouble(b).loadDouble(a).raw({0xD8, rm}).raw({0xDC, rm}).raw({0xDE, rm});
          check(registers, control, "register forms");
          TProgram memories;
          memories.loadDouble(a)
              .memory(0xDC, reg, uint32_t(kDoubles + 8 * b))
              .memory(0xD8, reg, uint32_t(kSingles + 4 * b))
              .memory(0xDA, reg, uint32_t(kInt32s + 4 * (b % 8)))
              .memory(0xDE, reg, uint32_t(kInt16s + 2 * (b % 8)));
          check(memories, control, "memory forms");
          if (HasFailure()) return;
        }
      }
    }
  }
}

// FLD and FST/FSTP of every format, FILD and FIST/FISTP with the values that
// overflow to the integer indefinite, FLD/FSTP m80 with extended values.
TEST_F(FloatVersusUnicorn, X87LoadsAndStores) {
  const size_t n = edgeDoubles().size();
  for (uint16_t control : controls()) {
    for (size_t a = 0; a < n; ++a) {
      TProgram program;
      program.loadDouble(a)
          .memory(0xD9, 2, kScratch)          // fst m32
          .memory(0xDD, 2, kScratch + 8)      // fst m64
          .memory(0xDB, 2, kScratch + 16)     // fist m32
          .memory(0xDF, 2, kScratch + 20)     // fist m16
          .memory(0xDF, 7, kScratch + 24)     // fistp m64
          .memory(0xD9, 0, uint32_t(kSingles + 4 * a))
          .memory(0xDB, 7, kScratch + 32)     // fstp m80
          .memory(0xDB, 0, uint32_t(kInt32s + 4 * (a % 8)))
          .memory(0xDF, 0, uint32_t(kInt16s + 2 * (a % 8)))
          .memory(0xDF, 5, uint32_t(kInt64s + 8 * (a % 8)))
          .memory(0xDB, 3, kScratch + 48)     // fistp m32
          .memory(0xDF, 3, kScratch + 52)     // fistp m16
          .memory(0xDD, 3, kScratch + 56);    // fstp m64
      check(program, control, "loads and stores");
    }
    for (uint32_t e = 0; e < 4; ++e) {
      TProgram program;
      program.memory(0xDB, 5, kExtendeds + 10 * e).raw({0xD9, 0xC0}).memory(0xDD, 3, kScratch).memory(0xDB, 7, kScratch + 16);
      check(program, control, "extended values");
    }
  }
}

// FCOM FCOMP FCOMPP FUCOM FUCOMP FUCOMPP FICOM FTST FXAM and FCOMI FUCOMI
// FCOMIP FUCOMIP: C0 C2 C3 and ZF PF CF, over pairs with NaNs and zeros.
TEST_F(FloatVersusUnicorn, X87Comparisons) {
  const size_t n = edgeDoubles().size();
  TCompare compare;
  compare.statusMask |= kX87Conditions;
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = 0; b < n; ++b) {
      const uint32_t bOffset = uint32_t(kDoubles + 8 * b);
      // FNSTSW AX then AND AX,4700h: C0-C3 (Unicorn keeps no exception flags).
      std::vector<TProgram> programs(6);
      programs[0].loadDouble(b).loadDouble(a).raw({0xD8, 0xD1}).raw({0xDF, 0xE0, 0x66, 0x25, 0x00, 0x47}).raw({0xD8, 0xD9});
      programs[1].loadDouble(b).loadDouble(a).raw({0xDD, 0xE1}).raw({0xDF, 0xE0, 0x66, 0x25, 0x00, 0x47}).raw({0xDD, 0xE9});
      programs[2].loadDouble(b).loadDouble(b).loadDouble(a).raw({0xDB, 0xF1, 0xDB, 0xE9, 0xDF, 0xF1, 0xDF, 0xE9});
      programs[3].loadDouble(b).loadDouble(a).raw({0xDE, 0xD9}).loadDouble(b).loadDouble(a).raw({0xDA, 0xE9});
      programs[4].loadDouble(a).memory(0xDC, 2, bOffset).memory(0xDA, 3, uint32_t(kInt32s + 4 * (b % 8)));
      programs[5].loadDouble(a).raw({0xD9, 0xE4, 0xDF, 0xE0, 0x66, 0x25, 0x00, 0x47, 0xD9, 0xE5});
      for (const TProgram& program : programs) {
        check(program, 0x037F, "comparisons", compare);
        if (HasFailure()) return;
      }
    }
  }
  TProgram emptyExamined;  // FXAM of an empty register
  emptyExamined.raw({0xD9, 0xE5, 0xDF, 0xE0, 0x66, 0x25, 0x00, 0x47});
  check(emptyExamined, 0x037F, "empty", compare);
}

// FLD ST(i), FXCH, FST/FSTP ST(i), FFREE, FINCSTP, FDECSTP, FCHS, FABS, the
// constants, FCMOVcc. (Unicorn has no stack faults: float_exceptions_test.cpp.)
TEST_F(FloatVersusUnicorn, X87StackAndMoves) {
  TCompare compare;
  // Unicorn rounds the constants to nearest whatever the control word says:
  // the other modes are checked in float_exceptions_test.cpp.
  TProgram constants;
  constants.raw({0xD9, 0xE8, 0xD9, 0xE9, 0xD9, 0xEA, 0xD9, 0xEB, 0xD9, 0xEC, 0xD9, 0xED, 0xD9, 0xEE, 0xD9, 0xEB});
  check(constants, 0x037F, "constants", compare);
  for (size_t a = 0; a < edgeDoubles().size(); ++a) {
    TProgram moves;
    // Unicorn's FST ST(i) leaves an empty register's tag: the stores go to full ones.
    moves.loadDouble(a).loadDouble((a + 5) % edgeDoubles().size()).loadDouble((a + 3) % edgeDoubles().size())
        .raw({0xD9, 0xC1, 0xD9, 0xCA, 0xD9, 0xE0})
        .raw({0xDD, 0xD3, 0xD9, 0xE1, 0xDD, 0xDA, 0xD9, 0xF7, 0xD9, 0xF6, 0xDD, 0xC1});
    check(moves, 0x037F, "moves", compare);
    for (uint8_t flags : {0x00, 0x01, 0x04, 0x40, 0x45}) {
      cpu_.eflags = 0x202 | flags;
      TProgram moves2;
      moves2.loadDouble(a).raw({0xD9, 0xEE}).raw({0xDA, 0xC1, 0xDA, 0xC9, 0xDA, 0xD1, 0xDA, 0xD9})
          .raw({0xD9, 0xE8}).raw({0xDB, 0xC1, 0xDB, 0xC9, 0xDB, 0xD1, 0xDB, 0xD9});
      check(moves2, 0x037F, "fcmov", compare);
    }
    cpu_.eflags = 0x202;
  }
}

// FSQRT FRNDINT FSCALE and the control and status words: FNSTCW FNSTSW
// FNCLEX. (Unicorn works the partial remainders in doubles:
// float_exceptions_test.cpp checks them.)
TEST_F(FloatVersusUnicorn, X87FunctionsAndControl) {
  const size_t n = edgeDoubles().size();
  for (uint16_t control : controls()) {
    for (size_t a = 0; a < n; ++a) {
      TProgram roots;
      roots.loadDouble(a).raw({0xD9, 0xFA}).loadDouble(a).raw({0xD9, 0xFC});
      check(roots, control, "fsqrt frndint");
      // Precision control does not reach FSCALE; Unicorn rounds it.
      for (size_t b = a % 3; b < 8 && (control & 0x300) == 0x300; b += 3) {
        TProgram scale;
        scale.loadDouble(b).loadDouble(a).raw({0xD9, 0xFD});
        check(scale, control, "fscale");
      }
    }
  }
  TProgram words;
  words.loadDouble(2).raw({0xD8, 0xF0}).memory(0xD9, 7, kScratch + 2).raw({0xDB, 0xE2, 0xDF, 0xE0, 0x9B});
  check(words, 0x037F, "words");
}

// The transcendental functions where their results are exact.
TEST_F(FloatVersusUnicorn, X87TranscendentalsAtExactPoints) {
  TProgram program;
  program.loadDouble(2).raw({0xD9, 0xFE}).loadDouble(2).raw({0xD9, 0xFF})  // sin 0, cos 0
      .loadDouble(2).raw({0xD9, 0xF0})                                         // 2^0 - 1
      .loadDouble(7).loadDouble(7).raw({0xD9, 0xF1})                           // 0.5 * log2 0.5
      .loadDouble(2).raw({0xD9, 0xF2})                                         // tan 0, push 1
      .raw({0xD9, 0xF3});                                                      // atan(0 / 1)
  check(program, 0x037F, "transcendentals");
}

// SSE and SSE2: a program over xmm registers loaded from the edge values.
class SseVersusUnicorn : public FloatVersusUnicorn {
 protected:
  // LDMXCSR, then the program; the x87 state stays as FNINIT leaves it.
  void checkSse(const TProgram& program, uint32_t mxcsr, const std::string& what) {
    std::memcpy(memory_->data + kControl + 4, &mxcsr, 4);
    TProgram full;
    full.memory(0xAE, 2, kControl + 4, {0x0F});
    full.bytes.insert(full.bytes.end(), program.bytes.begin(), program.bytes.end());
    TCompare compare;
    compare.xmm = true;
    check(full, 0x037F, what + " mxcsr " + std::to_string(mxcsr), compare);
  }
  // Unicorn has neither DAZ nor FTZ: float_exceptions_test.cpp checks them.
  static std::vector<uint32_t> mxcsrs() { return {0x1F80, 0x3F80, 0x5F80, 0x7F80}; }
};

// TProgram::memory with a 0F opcode after the prefix.
TProgram& sse(TProgram& p, std::initializer_list<uint8_t> prefix, uint8_t opcode, uint32_t reg, uint32_t offset) {
  std::vector<uint8_t> full(prefix);
  full.push_back(0x0F);
  p.bytes.insert(p.bytes.end(), full.begin(), full.end());
  return p.memory(opcode, reg, offset);
}

// ADD MUL SUB MIN DIV MAX SQRT, scalar and packed, single and double; CMPcc;
// COMIS/UCOMIS with their flags.
TEST_F(SseVersusUnicorn, FloatArithmeticAndComparisons) {
  const size_t n = edgeDoubles().size();
  const uint8_t operations[] = {0x58, 0x59, 0x5C, 0x5D, 0x5E, 0x5F, 0x51};
  for (uint32_t mxcsr : mxcsrs()) {
    for (size_t a = 0; a < n; ++a) {
      for (size_t b = (a + mxcsr / 0x2000) % 4; b < n; b += 4) {
        // Of two NaNs the processor returns the first, Unicorn the second.
        if (std::isnan(edgeDoubles()[a]) && std::isnan(edgeDoubles()[b])) continue;
        for (bool isDouble : {true, false}) {
          const uint8_t scalar = isDouble ? 0xF2 : 0xF3;
          const uint32_t aOffset = uint32_t(isDouble ? kDoubles + 8 * a : kSingles + 4 * a);
          const uint32_t bOffset = uint32_t(isDouble ? kDoubles + 8 * b : kSingles + 4 * b);
          TProgram program;
          for (uint32_t i = 0; i < 7; ++i) {
            sse(program, {scalar}, 0x10, i, aOffset);
            sse(program, {scalar}, operations[i], i, bOffset);
          }
          sse(program, {scalar}, 0x10, 7, aOffset);
          sse(program, {scalar}, 0xC2, 7, bOffset).raw({uint8_t(b & 7)});
          checkSse(program, mxcsr, isDouble ? "scalar double" : "scalar single");
          TProgram packed;  // two or four lanes from a and its neighbours, b in register 7
          const uint32_t lanesA = uint32_t(isDouble ? kDoubles + 8 * (a & ~size_t(1)) : kSingles + 4 * (a & ~size_t(3)));
          const uint32_t lanesB = uint32_t(isDouble ? kDoubles + 8 * (b & ~size_t(1)) : kSingles + 4 * (b & ~size_t(3)));
          sse(packed, {0x66}, 0x10, 7, lanesB);
          for (uint32_t i = 0; i < 7; ++i) {
            sse(packed, {0x66}, 0x10, i, lanesA);
            if (isDouble) packed.raw({0x66});
            packed.raw({0x0F, operations[i], uint8_t(0xC7 | i << 3)});
          }
          checkSse(packed, mxcsr, "packed");
          for (uint8_t compare : {0x2E, 0x2F}) {
            TProgram flags;
            sse(flags, {scalar}, 0x10, 0, aOffset);
            if (isDouble) flags.raw({0x66});
            flags.raw({0x0F, compare, 0x05});
            const uint32_t address = kData + bOffset;
            flags.raw({uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16), uint8_t(address >> 24)});
            checkSse(flags, mxcsr, "comis");
          }
          if (HasFailure()) return;
        }
      }
    }
  }
}

// CVTSI2SD/SS, CVT(T)SD/SS2SI with overflow to the integer indefinite, the
// width conversions and the packed conversions.
TEST_F(SseVersusUnicorn, Conversions) {
  const size_t n = edgeDoubles().size();
  for (uint32_t mxcsr : mxcsrs()) {
    for (size_t a = 0; a < n; ++a) {
      const uint32_t d = uint32_t(kDoubles + 8 * a), f = uint32_t(kSingles + 4 * a);
      const uint32_t pair = uint32_t(kDoubles + 16 * (a / 2)), ints = uint32_t(kInt32s + 4 * (a % 4));
      TProgram program;
      sse(program, {0xF2}, 0x2A, 0, ints);
      sse(program, {0xF3}, 0x2A, 1, ints);
      sse(program, {0xF2}, 0x2C, 0, d);  // eax
      sse(program, {0xF2}, 0x2D, 1, d);  // ecx
      sse(program, {0xF3}, 0x2C, 2, f);  // edx
      sse(program, {0xF3}, 0x2D, 3, f);  // ebx
      sse(program, {0xF2}, 0x5A, 2, d);
      sse(program, {0xF3}, 0x5A, 3, f);
      sse(program, {}, 0x5A, 4, uint32_t(kSingles + 8 * (a / 2)));
      sse(program, {0x66}, 0x5A, 5, pair);
      sse(program, {0xF3}, 0xE6, 6, uint32_t(kInt32s + 8 * (a % 4)));
      sse(program, {0xF2}, 0xE6, 7, pair);
      checkSse(program, mxcsr, "conversions");
      TProgram packed;
      sse(packed, {0x66}, 0xE6, 0, pair);
      sse(packed, {}, 0x5B, 1, kInt32s);
      sse(packed, {0x66}, 0x10, 2, pair);
      packed.raw({0x0F, 0x5A, 0xDA});  // cvtps2pd xmm3, xmm2
      sse(packed, {0x66}, 0x5B, 4, uint32_t(kSingles + 16 * (a / 4)));
      sse(packed, {0xF3}, 0x5B, 5, uint32_t(kSingles + 16 * (a / 4)));
      checkSse(packed, mxcsr, "packed conversions");
      if (HasFailure()) return;
    }
  }
}

// The moves, logic, integer comparisons and arithmetic, unpacks, shuffles,
// masks and shifts over the bytes of the edge values.
TEST_F(SseVersusUnicorn, MovesAndIntegerForms) {
  for (uint32_t start = 0; start < 0x100; start += 8) {
    TProgram program;
    sse(program, {0xF3}, 0x6F, 0, start);           // movdqu
    sse(program, {0x66}, 0x10, 1, start + 24);      // movupd
    sse(program, {}, 0x10, 2, start + 40);          // movups
    sse(program, {0xF3}, 0x7E, 3, start + 4);       // movq
    sse(program, {0x66}, 0x6E, 4, start + 12);      // movd
    sse(program, {}, 0x12, 4, start + 16);          // movlps
    sse(program, {0x66}, 0x16, 3, start + 20);      // movhpd
    program.raw({0x66, 0x0F, 0x6F, 0xE8});          // movdqa xmm5, xmm0
    for (uint8_t op : {0x74, 0x75, 0x76, 0x64, 0x65, 0x66, 0xFC, 0xFD, 0xFE, 0xD4, 0xF8, 0xF9, 0xFA, 0xFB, 0xDB, 0xDF,
                       0xEB, 0xEF, 0x60, 0x61, 0x62, 0x6C, 0x68, 0x69, 0x6A, 0x6D}) {
      TProgram one = program;  // movdqa xmm6, xmm1; op xmm6, xmm5; pmovmskb eax, xmm6
      one.raw({0x66, 0x0F, 0x6F, 0xF1, 0x66, 0x0F, op, 0xF5, 0x66, 0x0F, 0xD7, 0xC6});
      checkSse(one, 0x1F80, "integer form " + std::to_string(op));
    }
    program.raw({0x66, 0x0F, 0x70, 0xF9, uint8_t(start * 7)});       // pshufd xmm7, xmm1
    program.raw({0xF2, 0x0F, 0x70, 0xF2, uint8_t(start * 5)});       // pshuflw xmm6, xmm2
    program.raw({0xF3, 0x0F, 0x70, 0xEB, uint8_t(start * 3)});       // pshufhw xmm5, xmm3
    program.raw({0x0F, 0xC6, 0xE1, uint8_t(start * 11)});            // shufps xmm4, xmm1
    program.raw({0x66, 0x0F, 0xC6, 0xD8, uint8_t(start)});           // shufpd xmm3, xmm0
    program.raw({0x0F, 0x14, 0xD1, 0x66, 0x0F, 0x15, 0xC2});         // unpcklps, unpckhpd
    program.raw({0x0F, 0x54, 0xCA, 0x0F, 0x55, 0xD3, 0x66, 0x0F, 0x56, 0xDC, 0x0F, 0x57, 0xE5});
    program.raw({0x0F, 0x50, 0xC9, 0x66, 0x0F, 0x50, 0xD2});         // movmskps ecx, movmskpd edx
    for (uint8_t shift : {0x71, 0x72, 0x73}) {
      for (uint8_t reg : {2, 4, 6, 3, 7}) {
        if (shift != 0x73 && (reg == 3 || reg == 7)) continue;
        if (shift == 0x73 && reg == 4) continue;
        program.raw({0x66, 0x0F, shift, uint8_t(0xC0 | reg << 3 | (reg & 7)), uint8_t((start + reg * 9) % 70)});
      }
    }
    program.raw({0x66, 0x0F, 0x7E, 0xCE});                           // movd esi, xmm1
    sse(program, {0x66}, 0x7F, 7, kScratch);                         // movdqa [scratch], xmm7
    sse(program, {}, 0x11, 6, kScratch + 16);                        // movups
    sse(program, {0xF2}, 0x11, 5, kScratch + 32);                    // movsd
    sse(program, {0xF3}, 0x11, 4, kScratch + 40);                    // movss
    sse(program, {0x66}, 0xD6, 3, kScratch + 48);                    // movq
    sse(program, {}, 0x17, 2, kScratch + 56);                        // movhps
    sse(program, {0x66}, 0x7E, 1, kScratch + 64);                    // movd
    sse(program, {}, 0x2B, 0, kScratch + 80);                        // movntps
    sse(program, {}, 0xAE, 3, kScratch + 96);                        // stmxcsr
    program.raw({0x0F, 0xAE, 0xF0});                                 // mfence
    checkSse(program, 0x1F80, "moves and integer forms");
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace ryx::cpu::test

#else

TEST(FloatVersusUnicorn, Skipped) { GTEST_SKIP() << "built without Unicorn"; }

#endif

// The interpreter against Unicorn in 32-bit mode, class by class, including the
// forms that do not exist in 64-bit mode (stack, INC/DEC, absolute moves, 16-bit
// addressing, strings).
#include <gtest/gtest.h>

#include "differential.h"

#ifdef RYX_HAVE_UNICORN
#include <unicorn/unicorn.h>

namespace ryx::cpu::test {
namespace {

constexpr uint64_t CodeBase = 0x1000;
constexpr int RegisterIds[8] = {UC_X86_REG_EAX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_EBX,
                                UC_X86_REG_ESP, UC_X86_REG_EBP, UC_X86_REG_ESI, UC_X86_REG_EDI};

class UnicornOracle {
 public:
  UnicornOracle() {
    if (uc_open(UC_ARCH_X86, UC_MODE_32, &uc_) != UC_ERR_OK) {
      uc_ = nullptr;
      return;
    }
    uc_mem_map(uc_, CodeBase, 0x1000, UC_PROT_ALL);
    for (uint32_t base : {TTestMemory::DataBase, TTestMemory::LowBase, TTestMemory::StackBase}) {
      uc_mem_map(uc_, base, TTestMemory::Size, UC_PROT_READ | UC_PROT_WRITE);
    }
  }
  ~UnicornOracle() {
    if (uc_) uc_close(uc_);
  }
  bool available() const { return uc_ != nullptr; }

  TOutcome run(const std::vector<uint8_t>& bytes, const TCpuState& cpu, const TTestMemory& memory) {
    TOutcome out;
    uc_mem_write(uc_, CodeBase, bytes.data(), bytes.size());
    writeRegion(TTestMemory::DataBase, memory.data);
    writeRegion(TTestMemory::LowBase, memory.low);
    writeRegion(TTestMemory::StackBase, memory.stack);
    for (int r = 0; r < 8; ++r) uc_reg_write(uc_, RegisterIds[r], &cpu.regs[r]);
    uc_reg_write(uc_, UC_X86_REG_EFLAGS, &cpu.eflags);
    // Runs up to the end of the instruction (a count of 1 keeps stale translations).
    // A fault does not always come back as an error: then EIP stays put.
    const uint64_t end = CodeBase + bytes.size();
    out.ok = uc_emu_start(uc_, CodeBase, end, 0, 0) == UC_ERR_OK;
    uint32_t eip = 0;
    uc_reg_read(uc_, UC_X86_REG_EIP, &eip);
    out.ok = out.ok && eip == end;
    for (int r = 0; r < 8; ++r) uc_reg_read(uc_, RegisterIds[r], &out.cpu.regs[r]);
    uc_reg_read(uc_, UC_X86_REG_EFLAGS, &out.cpu.eflags);
    uc_mem_read(uc_, TTestMemory::DataBase, out.memory->data, TTestMemory::Size);
    uc_mem_read(uc_, TTestMemory::LowBase, out.memory->low, TTestMemory::Size);
    uc_mem_read(uc_, TTestMemory::StackBase, out.memory->stack, TTestMemory::Size);
    return out;
  }

 private:
  void writeRegion(uint32_t base, const uint8_t* bytes) { uc_mem_write(uc_, base, bytes, TTestMemory::Size); }
  uc_engine* uc_ = nullptr;
};

TEST(InterpreterVersusUnicorn, EveryClassAgreesOnRandomInstructions) {
  UnicornOracle oracle;
  if (!oracle.available()) GTEST_SKIP() << "Unicorn cannot open an x86 engine";
  compareWithOracle(TForms::Mode32, 1234, 2000, true,
                    [&](const std::vector<uint8_t>& bytes, const TCpuState& cpu, const TTestMemory& memory) {
                      return oracle.run(bytes, cpu, memory);
                    });
}

}  // namespace
}  // namespace ryx::cpu::test

#else

TEST(InterpreterVersusUnicorn, EveryClassAgreesOnRandomInstructions) {
  GTEST_SKIP() << "built without Unicorn";
}

#endif

// The interpreter against the real CPU: every generated register form that
// means the same in 64-bit mode runs in an executable page of this x86-64
// process, between a load and a store of the eight registers and EFLAGS.
#include <gtest/gtest.h>

#include "differential.h"

#if defined(__x86_64__) && defined(__linux__)
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>

namespace ryx::cpu::test {
namespace {

// push rbx; push rbp; push r15; mov r15, rdi; load EFLAGS through the stack;
// load EAX..EDI (not ESP) from [r15].
constexpr uint8_t Prologue[] = {
    0x53, 0x55, 0x41, 0x57, 0x49, 0x89, 0xFF, 0x41, 0x8B, 0x47, 0x20, 0x50, 0x9D, 0x41, 0x8B, 0x07,
    0x41, 0x8B, 0x4F, 0x04, 0x41, 0x8B, 0x57, 0x08, 0x41, 0x8B, 0x5F, 0x0C, 0x41, 0x8B, 0x6F, 0x14,
    0x41, 0x8B, 0x77, 0x18, 0x41, 0x8B, 0x7F, 0x1C};
// Store EAX..EDI to [r15], then EFLAGS; cld; pop r15; pop rbp; pop rbx; ret.
constexpr uint8_t Epilogue[] = {0x41, 0x89, 0x07, 0x41, 0x89, 0x4F, 0x04, 0x41, 0x89, 0x57, 0x08,
                                0x41, 0x89, 0x5F, 0x0C, 0x41, 0x89, 0x6F, 0x14, 0x41, 0x89, 0x77,
                                0x18, 0x41, 0x89, 0x7F, 0x1C, 0x9C, 0x58, 0x41, 0x89, 0x47, 0x20,
                                0xFC, 0x41, 0x5F, 0x5D, 0x5B, 0xC3};
constexpr size_t SlotSize = 16;

sigjmp_buf divideFault;
void onDivideFault(int) { siglongjmp(divideFault, 1); }

class NativeCpu {
 public:
  NativeCpu() {
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    page_ = page == MAP_FAILED ? nullptr : static_cast<uint8_t*>(page);
    struct sigaction action = {};
    action.sa_handler = onDivideFault;
    sigaction(SIGFPE, &action, &previous_);
  }
  ~NativeCpu() {
    sigaction(SIGFPE, &previous_, nullptr);
    if (page_) munmap(page_, 4096);
  }
  bool available() const { return page_ != nullptr; }

  TOutcome run(const std::vector<uint8_t>& bytes, const TCpuState& cpu) {
    std::memcpy(page_, Prologue, sizeof Prologue);
    std::memset(page_ + sizeof Prologue, 0x90, SlotSize);
    std::memcpy(page_ + sizeof Prologue, bytes.data(), bytes.size());
    std::memcpy(page_ + sizeof Prologue + SlotSize, Epilogue, sizeof Epilogue);
    TOutcome out;
    out.cpu = cpu;
    auto code = reinterpret_cast<void (*)(TCpuState*)>(page_);
    if (sigsetjmp(divideFault, 1) == 0) {
      code(&out.cpu);
    } else {
      out.ok = false;
    }
    return out;
  }

 private:
  uint8_t* page_ = nullptr;
  struct sigaction previous_ = {};
};

TEST(InterpreterVersusNativeCpu, RegisterFormsAgreeWithTheRealCpu) {
  NativeCpu native;
  if (!native.available()) GTEST_SKIP() << "no executable page";
  compareWithOracle(TForms::SameIn64, 99, 5000, false,
                    [&](const std::vector<uint8_t>& bytes, const TCpuState& cpu, const TTestMemory&) {
                      return native.run(bytes, cpu);
                    });
}

}  // namespace
}  // namespace ryx::cpu::test

#endif

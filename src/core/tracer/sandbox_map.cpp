// The interpreter's address space for one step: the FS cells, the stack and
// the file's bytes at fixed bases, and in the emulated Windows the larger
// stack and the emulated memory behind the file.
#include "core/tracer/fixed_regs.h"

namespace ryx {
namespace {

constexpr uint64_t kPage = 0x1000;

}  // namespace

bool TFixedRegs::mapSandbox(uint8_t* file, uint32_t fileSize) {
  if (mappedFile_ != file || mappedSize_ != fileSize) {
    memory_.clear();
    mappedFile_ = nullptr;
    memory_.map(kSandboxFs, sizeof fsCells_, fsCells_);
    memory_.map(kSandboxFile, fileSize, file);
    if (stackReserve_ == 0) {
      stackSandbox_ = kSandboxStack;
    } else {
      const uint64_t stackAt = (uint64_t(kSandboxFile) + fileSize + kPage - 1) & ~(kPage - 1);
      const uint64_t memoryAt = stackAt + stackTotal();
      if (memoryAt + traceMemory_.sandboxSize() > 0xFFFFFFFFull) return false;
      stackSandbox_ = uint32_t(stackAt);
      traceMemory_.mapInto(memory_, uint32_t(memoryAt));
    }
    memory_.map(stackSandbox_, stackTotal(), stack_.get());
    mappedFile_ = file;
    mappedSize_ = fileSize;
  }
  uint8_t* cells = sehCell();
  put32(cells, sehHead);
  put32(cells + 4, stackBase + kStackSize);
  put32(cells + 8, stackReserve_ ? stackLow() : stackBase);
  return true;
}

uint8_t* TFixedRegs::sehCell() {
  if (stackReserve_)
    if (uint8_t* teb = traceMemory_.at(TTraceMemory::kTebAddress, 12)) return teb;
  return fsCells_;
}

}  // namespace ryx

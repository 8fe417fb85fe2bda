/*
 * Implements the out-of-line parts of the tracer's register context: result messages and status
 * text, flag loading, stack access, fault recording, fixed-segment lookup and the sorted
 * breakpoint list. Stepping is handed to the step engine member, which gets the context itself.
 * Stack offsets count from stackBase; readStack and writeStack add stackReserve_ to reach the
 * buffer, whose start holds the reserve.
 */
#include "core/tracer/fixed_regs.h"

#include <algorithm>

#include "core/cpu/alu.h"
#include "core/cpu/interpreter.h"
#include "core/tracer/winapi/emulated_process.h"

namespace ryx {

const char* traceResultMessage(int result) {
  static const char* const kMessages[] = {
      "",
      "EIP 不在文件内!",
      "命令不被支持的还!",
      "不合法地址: 地址不在文件!",
      "不合法堆地址!",
      "异常发生!",
      "不合法命令!",
      "命令重叠文件结束!",
      "命令太长! (>=16 字节)",
      "时间戳计数器执行! 检查EDX:EAX!",
      "有效的自已修改过的代码!",
      "中断点到达!",
      "除法错误!",
      "程序已结束",
      "等待用户输入",
  };
  // Entry 0 and codes outside the table both give an empty string.
  return result >= 0 && result < int(std::size(kMessages)) ? kMessages[result] : "";
}

// The trailing () value-initializes the buffer, so the stack window starts zeroed.
TFixedRegs::TFixedRegs() : stack_(new uint8_t[kStackSize]()) {}

TFixedRegs::~TFixedRegs() = default;

void TFixedRegs::clearCallStatus() {
  if (process_) process_->status.clear();
}

std::string TFixedRegs::statusText(int result) const {
  // For these three results, the emulated process's own status text is used when it has one.
  const bool told = result == kTraceUnsupported || result == kTraceProgramEnded || result == kTraceWaitsForUser;
  if (told && process_ && !process_->status.empty()) return process_->status;
  return traceResultMessage(result);
}

void TFixedRegs::loadEflags(uint32_t v) {
  // Bits outside cpu::GuestFlagsMask keep their current value, and bit 1 is forced on.
  setEflags((eflags() & ~cpu::GuestFlagsMask) | (v & cpu::GuestFlagsMask) | 2);
}

int TFixedRegs::executeCommand(ITraceTarget& target, uint8_t* fileBytes, bool ignoreBreakPoints,
                               IQuestions& questions) {
  return engine_.step(*this, target, fileBytes, ignoreBreakPoints, questions);
}

bool TFixedRegs::conditionTrue(uint32_t code) const { return cpu::conditionTrue(int(code & 15), eflags()); }

void TFixedRegs::recordFault(uint32_t guest, bool isWrite, uint32_t imageBase) {
  // Example: imageBase 0x400000 and guest 0x401234 record 0x1234; an address at or below the base
  // is kept whole.
  faultAddress = guest > imageBase ? guest - imageBase : guest;
  faultWrite = isWrite ? 1 : 0;
  faultGuest = guest;
}

uint32_t TFixedRegs::getFixedSegment(char letter) const {
  static const struct {
    char letter;
    Segment segment;
    uint8_t bit;
  } kSegments[] = {{'c', CS, 0}, {'d', DS, 1}, {'e', ES, 2}, {'s', SS, 3}, {'f', FS, 4}, {'g', GS, 5}};
  // The bit numbers follow the segment-mask order (CS 0 to GS 5), not the Segment enum, which
  // starts at ES.
  for (const auto& s : kSegments)
    if (s.letter == letter) return head_.fixedSeg >> s.bit & 1 ? segment(s.segment) : 0;
  return 0;
}

uint32_t TFixedRegs::readStack(uint32_t offset) const {
  const uint32_t at = offset + stackReserve_;
  // The bound leaves room for all four bytes: with no reserve, offsets up to 16380 read and 16381
  // onward give 0.
  return stack_ && at < stackTotal() - 3 ? get32(stack_.get() + at) : 0;
}

void TFixedRegs::writeStack(uint32_t offset, uint32_t value) {
  const uint32_t at = offset + stackReserve_;
  // A write outside the window is dropped without notice.
  if (stack_ && at < stackTotal() - 3) put32(stack_.get() + at, value);
}

void TFixedRegs::push(uint32_t value) {
  // ESP moves first, then the value goes to the new top.
  setReg(4, reg(4) - 4);
  writeStack(reg(4) - stackBase, value);
}

uint32_t TFixedRegs::pop() {
  uint32_t value = readStack(reg(4) - stackBase);
  setReg(4, reg(4) + 4);
  return value;
}

// lower_bound finds where the offset belongs, so the list stays sorted. A matching entry there is
// erased, otherwise a new entry is inserted at that slot, which keeps isBreakPoint's binary_search
// valid.
void TFixedRegs::toggleBreakPoint(uint32_t fileOffset) {
  auto at = std::lower_bound(breakPoints_.begin(), breakPoints_.end(), fileOffset,
                             [](const TBreakPoint& b, uint32_t o) { return b.fileOffset < o; });
  if (at != breakPoints_.end() && at->fileOffset == fileOffset)
    breakPoints_.erase(at);
  else
    breakPoints_.insert(at, TBreakPoint{fileOffset, 0});
}

bool TFixedRegs::isBreakPoint(uint32_t fileOffset) const {
  return std::binary_search(breakPoints_.begin(), breakPoints_.end(), TBreakPoint{fileOffset, 0},
                            [](const TBreakPoint& a, const TBreakPoint& b) { return a.fileOffset < b.fileOffset; });
}

}  // namespace ryx

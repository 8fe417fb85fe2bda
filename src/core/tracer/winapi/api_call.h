// One emulated call: the arguments on the guest stack, the guest's memory
// (the stack, the file's bytes, the emulated memory) as the function may
// touch it, its result and how the call ends. A function reads and writes
// guest memory only through here, so it never reaches outside it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/tracer/fixed_regs.h"
#include "core/tracer/winapi/emulated_process.h"

namespace ryx::winapi {

enum class TApiEnd {
  Returned,  // EAX (and EDX) hold the result; the caller goes on
  Ended,     // the program has ended with process.exitCode
  Waits,     // the program waits for the user; the call returns its answer
};

class TApiCall {
 public:
  TApiCall(TFixedRegs& regs, ITraceTarget& target, uint8_t* file, TEmulatedProcess& process)
      : process(process), regs_(regs), target_(target), file_(file) {}

  // Argument i (from 0) above the return address.
  uint32_t arg(uint32_t i) const;

  // Guest memory; false when any byte lies outside it.
  bool read(uint32_t guest, void* out, uint32_t size);
  bool write(uint32_t guest, const void* in, uint32_t size);
  uint32_t u32(uint32_t guest, uint32_t fallback = 0);
  bool put32(uint32_t guest, uint32_t value);
  bool put16(uint32_t guest, uint16_t value);
  // A zero-terminated text, at most `max` characters; false when it leaves
  // guest memory before its end.
  bool text(uint32_t guest, std::string& out, uint32_t max = 4096);
  // UTF-16 text as UTF-8.
  bool wideText(uint32_t guest, std::string& out, uint32_t max = 4096);
  // Copies of texts handed to the guest: a fresh heap block, 0 without room.
  uint32_t newText(const std::string& text);
  uint32_t newWideText(const std::string& utf8);
  // Writes a text into a guest buffer of `size` characters, cut to fit and
  // zero-terminated; the characters written without the zero.
  uint32_t copyText(uint32_t guest, uint32_t size, const std::string& text, bool wide);

  void returns(uint32_t value) { eax = value; }
  void returns64(uint64_t value) {
    eax = uint32_t(value);
    edx = uint32_t(value >> 32);
  }
  void ends(uint32_t code) {
    process.exitCode = code;
    end = TApiEnd::Ended;
  }
  // The program waits for the user; `answer` is what the call returns when
  // the trace goes on.
  void waits(uint32_t answer) {
    eax = answer;
    end = TApiEnd::Waits;
  }
  void lastError(uint32_t code);

  TFixedRegs& regs() { return regs_; }
  ITraceTarget& target() { return target_; }
  // The traced file's bytes (target().fileSize() of them).
  const uint8_t* fileBytes() const { return file_; }

  uint32_t eax = 0, edx = 0;
  TApiEnd end = TApiEnd::Returned;
  // Guest functions (no arguments) the call runs, in order, before its
  // caller goes on, as _initterm does: each returns into the next.
  std::vector<uint32_t> guestCalls;
  // A guest function the call hands control to instead of returning, as
  // qsort does with its comparison: the dwords of guestFrame are pushed
  // above the caller's frame, the last one (the return address) lowest.
  uint32_t guestJump = 0;
  std::vector<uint32_t> guestFrame;
  TEmulatedProcess& process;

 private:
  uint8_t* at(uint32_t guest, uint32_t size, bool isWrite);

  TFixedRegs& regs_;
  ITraceTarget& target_;
  uint8_t* file_;
};

}  // namespace ryx::winapi

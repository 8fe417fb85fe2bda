// What the guest sees at a memory address while a trace runs in the
// emulated Windows, read without changing anything: the stack, the file's
// raw bytes where the image holds them, else the trace memory (section
// tails, .bss, the heap, the thread and process blocks). A plain trace has
// no memory beyond the file and its stack window, and shows only the file.
#pragma once
#include <cstdint>

#include "core/tracer/fixed_regs.h"
#include "core/tracer/trace_target.h"

namespace ryx {

class TGuestBytes {
 public:
  // `fileBytes` is the locked file block; it must outlive the reader.
  TGuestBytes(const TFixedRegs& regs, const ITraceTarget& target, const uint8_t* fileBytes)
      : regs_(regs), target_(target), fileBytes_(fileBytes) {}

  // The byte at `address`; false where the guest has no memory.
  bool read(uint32_t address, uint8_t& out) const;
  // Whether `address` is guest memory that the file's bytes do not hold:
  // what only the trace can show.
  bool beyondFile(uint32_t address) const;

 private:
  const uint8_t* fileByte(uint32_t address) const;
  const uint8_t* at(uint32_t address) const;

  const TFixedRegs& regs_;
  const ITraceTarget& target_;
  const uint8_t* fileBytes_;
};

}  // namespace ryx

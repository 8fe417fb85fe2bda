// Decoder fuzz target: the first 16 input bytes, followed by the 16 zero bytes
// every image buffer carries, decode from every start, in 32- and 16-bit code
// and with both instruction sets (the modern one reaching the VEX rows, the
// gathers and the EVEX refusal), without reading past
// the buffer (ASan guards its exact end), and length mode measures exactly
// what the text modes print, also when a run of prefixes is remembered from
// one start to the next. Further input bytes, when present, become the
// known register values and the text buffer size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "core/disasm/decoder.h"

namespace {

constexpr size_t kCodeBytes = 16;
constexpr size_t kSlack = 16;

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t n = size < kCodeBytes ? size : kCodeBytes;
  std::unique_ptr<uint8_t[]> image(new uint8_t[n + kSlack]());
  std::memcpy(image.get(), data, n);

  ryx::TKnownRegs regs;
  const ryx::TKnownRegs* known = nullptr;
  if (size >= kCodeBytes + sizeof regs) {
    std::memcpy(&regs, data + kCodeBytes, sizeof regs);
    known = &regs;
  }
  uint32_t textSize = size > kCodeBytes + sizeof regs ? 1 + data[kCodeBytes + sizeof regs] : 400;

  const uint8_t* end = image.get() + n + kSlack;
  ryx::TPrefixRun runs[2][2];
  for (size_t start = 0; start < n; ++start) {
    for (ryx::TInstructionSet set : {ryx::TInstructionSet::Classic, ryx::TInstructionSet::Modern})
    for (bool code16 : {false, true}) {
      const uint8_t* length = image.get() + start;
      ryx::decodeInstruction(length, ryx::DISASM_LENGTH, image.get(), 0, nullptr, 0, code16, set, known);
      check(length > image.get() + start && length <= end);
      ryx::TInstruction remembered;
      ryx::decodeInstruction(image.get() + start, image.get(), 0, code16, set, remembered,
                             &runs[set == ryx::TInstructionSet::Modern][code16]);
      check(image.get() + start + remembered.length == length);
      for (ryx::DisasmMode mode : {ryx::DISASM_PLAIN, ryx::DISASM_SYMBOLS}) {
        std::unique_ptr<char[]> text(new char[textSize]());
        const uint8_t* p = image.get() + start;
        ryx::decodeInstruction(p, mode, image.get(), int32_t(start), text.get(), textSize, code16, set, known);
        check(p == length);
        check(std::strlen(text.get()) < textSize);
      }
    }
  }
  return 0;
}

// Stepping back one instruction: x86 cannot be decoded backwards, so decode
// forward from a window before the position and keep the last start.
#include "core/disasm/decoder.h"
#include "core/image/image_info.h"

namespace ryx {

namespace {
constexpr uint32_t kResyncWindow = 48;
}

uint32_t previousInstruction(uint32_t offset, uint32_t count, bool code16, TInstructionSet set,
                             const TImageInfo& image) {
  TBlockLock lock(image.hImage);
  const uint8_t* base = lock.bytes();
  if (!base) return offset;
  for (uint32_t n = 0; n < count && offset > 0; ++n) {
    const uint8_t* p = base + (offset > kResyncWindow ? offset - kResyncWindow : 0);
    const uint8_t* last = p;
    while (p < base + offset) {
      last = p;
      decodeInstruction(p, DISASM_LENGTH, base, 0, nullptr, 0, code16, set);
    }
    offset = uint32_t(last - base);
  }
  return offset;
}

}  // namespace ryx

// Instruction lengths of the code, decoded once and kept, so that stepping
// back from many positions (previousInstruction's forward decoding from a
// window before each) costs array steps instead of decodes.
#pragma once
#include <cstdint>
#include <vector>

#include "core/analysis/scan_image.h"

namespace ryx {

class TDecodeCache {
 public:
  // Keeps lengths for the span of the code sections; other positions are
  // decoded each time.
  explicit TDecodeCache(const TScanImage& image);

  // Position after the 32-bit instruction at pos.
  uint32_t nextOf(uint32_t pos);
  // Records a length the caller decoded anyway.
  void note(uint32_t pos, uint32_t next) {
    uint64_t i = uint64_t(pos) - lo_;
    if (pos >= lo_ && i < length_.size() && next - pos < 256) length_[i] = uint8_t(next - pos);
  }
  // The start of the instruction before offset, exactly as
  // previousInstruction(offset, 1) finds it: the last instruction start
  // before offset when decoding forward from 48 bytes before it.
  uint32_t previous(uint32_t offset);

 private:
  const TScanImage& image_;
  uint32_t lo_ = 0;
  std::vector<uint8_t> length_;  // 0: not known yet
};

}  // namespace ryx

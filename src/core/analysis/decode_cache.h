// Instruction lengths of the code, decoded once and kept, so that stepping
// back from many positions (previousInstruction decodes forward from a
// window before each) costs array steps instead of decodes. The jump/call
// phase's sweeps are recorded too: a chain of instructions that meets a
// sweep's instruction start follows that sweep from there on.
#pragma once
#include <cstdint>
#include <vector>

#include "core/analysis/opcode_lengths.h"
#include "core/analysis/scan_image.h"

namespace ryx {

class TDecodeCache {
 public:
  // Keeps lengths for the span of the code sections; other positions are
  // decoded each time.
  explicit TDecodeCache(const TScanImage& image);

  // Position after the 32-bit instruction at pos.
  uint32_t nextOf(uint32_t pos);
  // A length the caller decoded anyway.
  void noteLength(uint32_t pos, uint32_t next) {
    if (cached(pos) && next - pos < 256) length_[pos - lo_] = uint8_t(next - pos);
  }
  // An instruction the jump/call phase decoded while sweeping a range
  // instruction by instruction.
  void noteSweep(uint32_t pos, uint32_t next);
  // A sweep over [start, end) has run to its end (instruction by instruction).
  void sweepDone(uint32_t start, uint32_t end);
  // The start of the instruction before offset, exactly as
  // previousInstruction(offset, 1) finds it: the last instruction start
  // before offset when decoding forward from 48 bytes before it.
  uint32_t previous(uint32_t offset);

 private:
  bool cached(uint32_t pos) const { return pos >= lo_ && pos - lo_ < length_.size(); }
  bool isSweepStart(uint32_t pos) const {
    return cached(pos) && (sweepStarts_[(pos - lo_) >> 6] >> ((pos - lo_) & 63) & 1);
  }
  // The last sweep start at or below pos, which must lie at or above floor.
  uint32_t lastSweepStartAtOrBelow(uint32_t pos) const;
  // Index of the finished sweep holding pos, or -1.
  int sweepOf(uint32_t pos) const;

  const TScanImage& image_;
  TOpcodeLengths opcodeLengths_;
  uint32_t lo_ = 0;
  std::vector<uint8_t> length_;         // 0: not known yet
  std::vector<uint64_t> sweepStarts_;   // bit per position: an instruction start of a sweep
  struct Range { uint32_t start, end; };
  std::vector<Range> sweeps_;           // finished, non-overlapping sweeps
  bool overlapping_ = false;            // sweeps overlap: their starts cannot be told apart
};

}  // namespace ryx

// Stepping back one instruction from many positions, exactly as
// previousInstruction(offset, 1) does it (decoding forward from 48 bytes
// before each), at the cost of a few table look-ups: lengths come from
// TOpcodeForms, and the jump/call phase's sweeps are recorded, since a
// chain of instructions that meets a sweep's instruction start follows that
// sweep from there on. Where the chains of the last steps back met their
// sweep is remembered for the positions they passed: steps back from
// ascending offsets close together often pass them again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/analysis/opcode_forms.h"
#include "core/image/scan_image.h"

namespace ryx {

class TDecodeCache {
 public:
  // Records sweeps over the span of the code sections.
  TDecodeCache(const TScanImage& image, TOpcodeForms& forms);

  // Position after the 32-bit instruction at pos.
  uint32_t nextOf(uint32_t pos) { return pos + forms_.lengthAt(image_.bytes() + pos); }
  // An instruction the jump/call phase decoded while sweeping a range
  // instruction by instruction.
  void noteSweep(uint32_t pos) {
    if (inSpan(pos)) sweepStarts_[(pos - lo_) >> 6] |= 1ull << ((pos - lo_) & 63);
    if (anyJoins_) forgetJoins();
  }
  // A sweep over [start, end) has run to its end (instruction by instruction).
  void sweepDone(uint32_t start, uint32_t end);
  // The start of the instruction before offset, exactly as
  // previousInstruction(offset, 1) finds it: the last instruction start
  // before offset when decoding forward from 48 bytes before it.
  uint32_t previous(uint32_t offset);

 private:
  bool inSpan(uint32_t pos) const { return pos >= lo_ && pos - lo_ < span_; }
  // The last sweep start in [from, pos]; from is one, and both lie in the span.
  uint32_t lastSweepStartBetween(uint32_t from, uint32_t pos) const {
    const uint32_t i = pos - lo_;
    const size_t first = (from - lo_) >> 6;
    size_t w = i >> 6;
    uint64_t word = sweepStarts_[w] & (~0ull >> (63 - (i & 63)));
    while (!word && w > first) word = sweepStarts_[--w];
    return lo_ + uint32_t(w * 64 + 63 - __builtin_clzll(word));
  }
  // The last instruction start before offset on the chain from p.
  uint32_t lastStartBefore(uint32_t p, uint32_t offset) {
    uint32_t last = p;
    for (; p < offset; p = nextOf(p)) last = p;
    return last;
  }
  // Index of the finished sweep holding pos, or -1.
  int sweepOf(uint32_t pos);
  void forgetJoins();

  const TScanImage& image_;
  TOpcodeForms& forms_;
  uint32_t lo_ = 0, span_ = 0;
  std::vector<uint64_t> sweepStarts_;   // bit per position: an instruction start of a sweep
  struct Range { uint32_t start, end; };
  std::vector<Range> sweeps_;           // finished, non-overlapping sweeps
  size_t lastSweep_ = 0;                // where sweepOf found the last one
  bool overlapping_ = false;            // sweeps overlap: their starts cannot be told apart
  // A position some chain passed and the first instruction start of that
  // chain's sweep it met from there on, kept by the position's low bits.
  struct Join {
    uint32_t pos = UINT32_MAX, at = 0;
    int sweep = -1;
  };
  static constexpr uint32_t kJoins = 256;
  Join joins_[kJoins];
  bool anyJoins_ = false;
};

}  // namespace ryx

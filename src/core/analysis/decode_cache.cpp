#include "core/analysis/decode_cache.h"

#include <algorithm>

namespace ryx {

namespace {
// previousInstruction's window.
constexpr uint32_t kResyncWindow = 48;
}  // namespace

TDecodeCache::TDecodeCache(const TScanImage& image, TOpcodeForms& forms) : image_(image), forms_(forms) {
  uint64_t lo = UINT64_MAX, hi = 0;
  for (const TScanSection& s : image.sections()) {
    if (!s.isCode() || s.rawPointer >= image.size()) continue;
    lo = std::min<uint64_t>(lo, s.rawPointer);
    hi = std::max<uint64_t>(hi, std::min<uint64_t>(s.rawEnd(), image.size()));
  }
  if (!image.isPE()) lo = 0, hi = image.size();
  if (lo >= hi) return;
  lo_ = uint32_t(lo);
  span_ = uint32_t(hi - lo);
  sweepStarts_.assign((span_ + 63) / 64, 0);
}

void TDecodeCache::forgetJoins() {
  std::fill(std::begin(joins_), std::end(joins_), Join());
  anyJoins_ = false;
}

void TDecodeCache::sweepDone(uint32_t start, uint32_t end) {
  if (anyJoins_) forgetJoins();
  for (const Range& r : sweeps_)
    if (start < r.end && r.start < end) overlapping_ = true;
  sweeps_.push_back({start, end});
}

int TDecodeCache::sweepOf(uint32_t pos) {
  if (overlapping_) return -1;
  // Steps back come in ascending runs: mostly from the sweep of the last one.
  if (lastSweep_ < sweeps_.size() && sweeps_[lastSweep_].start <= pos && pos < sweeps_[lastSweep_].end)
    return int(lastSweep_);
  for (size_t i = 0; i < sweeps_.size(); ++i)
    if (sweeps_[i].start <= pos && pos < sweeps_[i].end) {
      lastSweep_ = i;
      return int(i);
    }
  return -1;
}

uint32_t TDecodeCache::previous(uint32_t offset) {
  if (offset == 0) return 0;
  uint32_t p = offset > kResyncWindow ? offset - kResyncWindow : 0;
  const int sweep = sweepOf(offset - 1);
  if (sweep < 0) return lastStartBefore(p, offset);
  // From an instruction start of the sweep holding offset - 1 on, the chain
  // is that sweep's: its last start before offset is the answer. The sweep
  // lies in the span, and p < offset is inside it once p reaches its start.
  const uint32_t sweepStart = sweeps_[size_t(sweep)].start;
  const uint64_t* starts = sweepStarts_.data();
  const uint32_t lo = lo_;
  uint32_t passed[kResyncWindow];  // each at least a byte after the last
  uint32_t n = 0;
  uint32_t join = UINT32_MAX;
  for (; p < offset; p = nextOf(p)) {
    if (p >= sweepStart && (starts[(p - lo) >> 6] >> ((p - lo) & 63) & 1)) {
      join = p;
      break;
    }
    // Passed positions are never sweep starts of their sweep.
    const Join& known = joins_[p % kJoins];
    if (known.pos == p && known.sweep == sweep && known.at < offset) {
      join = known.at;
      break;
    }
    passed[n++] = p;
  }
  if (join == UINT32_MAX) return n ? passed[n - 1] : p;
  for (uint32_t i = 0; i < n; ++i) joins_[passed[i] % kJoins] = {passed[i], join, sweep};
  anyJoins_ = anyJoins_ || n > 0;
  return lastSweepStartBetween(join, offset - 1);
}

}  // namespace ryx

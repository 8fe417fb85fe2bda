#include "core/analysis/decode_cache.h"

#include <algorithm>

#include "core/disasm/decoder.h"

namespace ryx {

namespace {
// previousInstruction's window.
constexpr uint32_t kResyncWindow = 48;
}

TDecodeCache::TDecodeCache(const TScanImage& image) : image_(image) {
  uint64_t lo = UINT64_MAX, hi = 0;
  for (const TScanSection& s : image.sections()) {
    if (!s.isCode() || s.rawPointer >= image.size()) continue;
    lo = std::min<uint64_t>(lo, s.rawPointer);
    hi = std::max<uint64_t>(hi, std::min<uint64_t>(s.rawEnd(), image.size()));
  }
  if (!image.isPE()) lo = 0, hi = image.size();
  if (lo >= hi) return;
  lo_ = uint32_t(lo > kResyncWindow ? lo - kResyncWindow : 0);
  length_.assign(size_t(hi - lo_), 0);
}

uint32_t TDecodeCache::nextOf(uint32_t pos) {
  uint64_t i = uint64_t(pos) - lo_;
  if (pos >= lo_ && i < length_.size() && length_[i]) return pos + length_[i];
  const uint8_t* p = image_.bytes() + pos;
  decodeInstruction(p, DISASM_LENGTH, image_.bytes(), 0, nullptr, 0, false);
  uint32_t next = uint32_t(p - image_.bytes());
  note(pos, next);
  return next;
}

uint32_t TDecodeCache::previous(uint32_t offset) {
  if (offset == 0) return 0;
  uint32_t p = offset > kResyncWindow ? offset - kResyncWindow : 0;
  uint32_t last = p;
  while (p < offset) {
    last = p;
    p = nextOf(p);
  }
  return last;
}

}  // namespace ryx

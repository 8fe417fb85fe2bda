// A set of 32-bit values with a cheap first test, for sweeping every byte
// position of the code for any of them at once.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/analysis/byte_search.h"

namespace ryx {

class TDwordIndex {
 public:
  static constexpr uint32_t kAbsent = 0xFFFFFFFF;

  // Index of the value (its order of first insertion).
  uint32_t insert(uint32_t value) {
    auto [it, added] = index_.emplace(value, uint32_t(index_.size()));
    if (added) {
      bits_[bucket(value) >> 6] |= 1ull << (bucket(value) & 63);
      lowBytes_.insert(uint8_t(value));
      highBytes_.insert(uint8_t(value >> 24));
    }
    return it->second;
  }
  // A cheap first test of the four bytes at p, little-endian.
  bool mayHold(const uint8_t* p) const { return lowBytes_.has(p[0]) && highBytes_.has(p[3]); }
  // The last bytes of the values.
  const TByteSet& highBytes() const { return highBytes_; }
  uint32_t find(uint32_t value) const {
    if (!(bits_[bucket(value) >> 6] >> (bucket(value) & 63) & 1)) return kAbsent;
    auto it = index_.find(value);
    return it == index_.end() ? kAbsent : it->second;
  }
  uint32_t size() const { return uint32_t(index_.size()); }

 private:
  static uint32_t bucket(uint32_t v) { return (v ^ (v >> 16)) & 0xFFFF; }

  std::vector<uint64_t> bits_ = std::vector<uint64_t>(1024, 0);
  TByteSet lowBytes_, highBytes_;
  std::unordered_map<uint32_t, uint32_t> index_;
};

inline uint32_t loadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint64_t loadU64(const uint8_t* p) { return loadU32(p) | uint64_t(loadU32(p + 4)) << 32; }

}  // namespace ryx

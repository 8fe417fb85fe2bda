// Finding the positions of a few byte values in code: where each of them is
// rare (the high byte of the image base), a search from one occurrence to
// the next skips most bytes unread.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace ryx {

class TByteSet {
 public:
  void insert(uint8_t b) {
    if (!has_[b]) list_.push_back(b);
    has_[b] = true;
  }
  bool has(uint8_t b) const { return has_[b]; }
  bool empty() const { return list_.empty(); }

  // Calls found(p) for every p in [begin, end) whose byte is in the set,
  // ascending among the positions of one byte value (the values may take
  // turns); found returns false to stop.
  template <class Found>
  void forEachIn(const uint8_t* begin, const uint8_t* end, Found found) const {
    if (list_.size() > kSearchedOneByOne) {
      for (const uint8_t* p = begin; p < end; ++p)
        if (has_[*p] && !found(p)) return;
      return;
    }
    for (uint8_t b : list_)
      for (const uint8_t* p = begin; p < end; ++p) {
        p = static_cast<const uint8_t*>(std::memchr(p, b, size_t(end - p)));
        if (!p) break;
        if (!found(p)) return;
      }
  }

 private:
  // Up to this many values are searched one after the other; more are
  // tested at every byte in one pass.
  static constexpr size_t kSearchedOneByOne = 4;
  bool has_[256] = {};
  std::vector<uint8_t> list_;
};

}  // namespace ryx

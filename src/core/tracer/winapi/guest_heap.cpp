/*
 * Keeps the heap's bookkeeping: allocate reuses the smallest freed block at least as big as the
 * request, whole and unsplit, else carves a new block from next_ up to end_, returning 0 when it
 * will not fit; release moves a live block to the free list.
 */
#include "core/tracer/winapi/guest_heap.h"

#include <algorithm>

namespace ryx::winapi {

uint32_t TGuestHeap::allocate(uint32_t size) {
  // Sizes round up to 8 and 0 counts as 1: 13 becomes 16.
  const uint64_t rounded = (uint64_t(size ? size : 1) + 7) & ~7ull;
  uint32_t address = 0;
  auto reuse = free_.lower_bound(uint32_t(std::min<uint64_t>(rounded, 0xFFFFFFFFu)));
  if (reuse != free_.end() && rounded <= 0xFFFFFFFFu) {
    address = reuse->second;
    live_[address] = reuse->first;
    free_.erase(reuse);
    return address;
  }
  if (rounded > uint64_t(end_) - next_) return 0;
  address = next_;
  next_ += uint32_t(rounded);
  live_[address] = uint32_t(rounded);
  return address;
}

bool TGuestHeap::release(uint32_t address) {
  auto block = live_.find(address);
  if (block == live_.end()) return false;
  free_.emplace(block->second, address);
  live_.erase(block);
  return true;
}

uint32_t TGuestHeap::sizeOf(uint32_t address) const {
  auto block = live_.find(address);
  return block == live_.end() ? 0 : block->second;
}

}  // namespace ryx::winapi

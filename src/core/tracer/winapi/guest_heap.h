// The emulated heap: blocks handed out from the heap region of the trace
// memory, first fit from the freed blocks, else from the untouched rest.
// Only the bookkeeping lives on the host; the bytes are guest memory.
#pragma once
#include <cstdint>
#include <map>

namespace ryx::winapi {

class TGuestHeap {
 public:
  TGuestHeap(uint32_t base, uint32_t size) : next_(base), end_(base + size) {}
  // A block of at least `size` bytes (8-aligned), 0 when the region is full.
  uint32_t allocate(uint32_t size);
  // false for an address that is not a live block.
  bool release(uint32_t address);
  // The block's size; 0 for an address that is not a live block.
  uint32_t sizeOf(uint32_t address) const;

 private:
  uint32_t next_, end_;
  std::map<uint32_t, uint32_t> live_;       // address -> size
  std::multimap<uint32_t, uint32_t> free_;  // size -> address
};

}  // namespace ryx::winapi

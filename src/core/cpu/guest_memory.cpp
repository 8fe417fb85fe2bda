#include "core/cpu/guest_memory.h"

namespace ryx::cpu {

void TGuestMemory::clear() { count_ = 0; }

void TGuestMemory::map(uint32_t base, uint32_t size, uint8_t* bytes) {
  if (count_ < MaxRegions) regions_[count_++] = {base, size, bytes};
}

uint8_t* TGuestMemory::at(uint32_t address, uint32_t size) const {
  for (int i = 0; i < count_; ++i) {
    const Region& r = regions_[i];
    // Unsigned offsets: an address below the base wraps to a huge offset.
    uint32_t offset = address - r.base;
    if (offset < r.size && size <= r.size - offset) return r.bytes + offset;
  }
  return nullptr;
}

}  // namespace ryx::cpu

// The sandboxed 32-bit guest address space the interpreter runs against: a few
// non-overlapping regions at fixed bases (the file block, the stack window, the
// FS cells). The interpreter reaches guest memory only through at(), so no
// address outside the mapped regions ever becomes a host access.
#pragma once
#include <cstdint>

namespace ryx::cpu {

class TGuestMemory {
 public:
  static constexpr int MaxRegions = 8;

  void clear();
  // Adds a region; bytes are owned by the caller and must outlive the mapping.
  // Regions must not overlap; beyond MaxRegions further maps are ignored.
  void map(uint32_t base, uint32_t size, uint8_t* bytes);
  // Host pointer for [address, address + size) when wholly inside one region, else nullptr.
  uint8_t* at(uint32_t address, uint32_t size) const;

 private:
  struct Region {
    uint32_t base;
    uint32_t size;
    uint8_t* bytes;
  };
  Region regions_[MaxRegions] = {};
  int count_ = 0;
};

}  // namespace ryx::cpu

// The base relocation directory's bytes inside the file.
#pragma once
#include <cstdint>

namespace ryx {

class TRelocationTable {
 public:
  TRelocationTable(uint32_t offset, uint32_t size) : offset_(offset), size_(size) {}
  uint32_t offset() const { return offset_; }
  uint32_t size() const { return size_; }

 private:
  uint32_t offset_;
  uint32_t size_;
};

}  // namespace ryx

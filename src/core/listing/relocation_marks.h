// Which bytes of the image the loader would relocate, read from the base
// relocation directory: the listing marks them. Only type-3 entries (a full
// 32-bit address) count.
#pragma once
#include <cstdint>
#include <vector>

namespace ryx {

class TImageInfo;

class TRelocationMarks {
 public:
  // Reads the directory that `info.relocations` locates in `image`; empty when
  // the image has none. A block that would end behind the directory, or is
  // shorter than its header, ends the reading.
  TRelocationMarks(const TImageInfo& info, const uint8_t* image);

  // 1: first byte of a relocated dword; 2: one of its other three bytes; 0: none.
  uint8_t isRelocated(uint32_t rva) const;

  bool empty() const { return blocks_.empty(); }

 private:
  struct Block {
    uint32_t pageRva;
    uint32_t firstEntry;  // into entries_
    uint32_t count;
  };
  const Block* findBlock(uint32_t rva) const;

  std::vector<Block> blocks_;             // directory order
  std::vector<uint32_t> blocksByPage_;    // indexes into blocks_, sorted by page, stable
  std::vector<uint16_t> entries_;
};

}  // namespace ryx

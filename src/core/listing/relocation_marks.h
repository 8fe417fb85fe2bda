// The base relocation directory read once into its blocks: which bytes of the
// image the loader would relocate (the listing marks them; only type-3
// entries, a full 32-bit address, count), where the entry that covers a byte
// stands in the file, and every entry in table order.
#pragma once
#include <cstdint>
#include <vector>

namespace ryx {

class TImageInfo;

struct TRelocationBlock {
  uint32_t pageRva;
  uint32_t fileOffset;  // of the block header
  uint32_t firstEntry;  // into entries()
  uint32_t count;       // (SizeOfBlock - 8) / 2
};

class TRelocationMarks {
 public:
  static constexpr uint32_t kBlockHeaderSize = 8;
  static constexpr uint16_t kTypeHighLow = 3;

  // Reads the directory that `info.relocations` locates in `image`; empty when
  // the image has none. A block that would end behind the directory or the
  // file, or is shorter than its header, ends the reading.
  TRelocationMarks(const TImageInfo& info, const uint8_t* image);

  // 1: first byte of a relocated dword; 2: one of its other three bytes; 0: none.
  uint8_t isRelocated(uint32_t rva) const;
  // File offset of the type-3 entry that covers the byte at rva; 0xFFFFFFFF
  // when none does.
  uint32_t entryOffset(uint32_t rva) const;

  bool empty() const { return blocks_.empty(); }
  // In directory order; each entry as the file holds it: type in bits 12-15,
  // offset within the page in bits 0-11.
  const std::vector<TRelocationBlock>& blocks() const { return blocks_; }
  const std::vector<uint16_t>& entries() const { return entries_; }

 private:
  const TRelocationBlock* findBlock(uint32_t rva) const;
  // Index of the block's first type-3 entry that covers rva, or -1.
  int32_t entryIndex(const TRelocationBlock& block, uint32_t rva) const;

  std::vector<TRelocationBlock> blocks_;  // directory order
  std::vector<uint32_t> blocksByPage_;    // indexes into blocks_, sorted by page, stable
  std::vector<uint16_t> entries_;
};

}  // namespace ryx

// The names store's text pool: texts live in 64 KiB blocks as slots of one
// length byte L followed by L bytes (text and zero), instead of one heap
// allocation each. A slot is free when its first text byte is 0; freed
// neighbours merge while the merged length stays below 256.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace ryx {

class TTextPool {
 public:
  static constexpr uint32_t kBlockSize = 65536;
  static constexpr uint32_t kMaxText = 254;  // longer texts are stored cut

  struct TextBlock {
    std::unique_ptr<uint8_t[]> base;
    uint32_t end = 0;                 // first unused byte, relative to base
    int32_t freeBytes = kBlockSize;   // free slots plus unused tail; a search hint
  };

  TTextPool();

  // Stores a copy of text (cut to kMaxText characters); the result points to
  // the stored text inside the pool. Callers never store empty texts.
  char* allocText(const char* text);
  // Releases the slot whose text starts at `text`; other pointers are ignored.
  void freeText(const char* text);
  // Back to one empty block.
  void clear();

  const std::vector<TextBlock>& blocks() const { return blocks_; }

 private:
  static TextBlock newBlock();
  char* writeSlot(TextBlock& block, uint32_t at, const char* text, uint32_t n);
  char* reuseFreeSlot(const char* text, uint32_t n);

  std::vector<TextBlock> blocks_;
};

}  // namespace ryx

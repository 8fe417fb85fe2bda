/*
 * Reads the base relocation directory into blocks and one flat list of 16-bit entries, then
 * answers per-byte questions about type-3 entries. The constructor keeps blocks in directory order
 * and builds blocksByPage_, a page-sorted index, so findBlock can binary-search. isRelocated and
 * entryOffset both go through findBlock and then entryIndex.
 */
#include "core/listing/relocation_marks.h"

#include <algorithm>

#include "core/image/image_info.h"
#include "core/util/byte_reader.h"

namespace ryx {
namespace {

constexpr uint32_t kPageMask = 0xFFFu;

}  // namespace

TRelocationMarks::TRelocationMarks(const TImageInfo& info, const uint8_t* image) {
  if (!info.relocations || !image) return;
  ByteReader file(image, info.fileSize);
  // 64-bit positions: no block size can wrap the walk back into the directory.
  uint64_t p = info.relocations->offset();
  const uint64_t end = p + info.relocations->size();
  while (p + kBlockHeaderSize <= end) {
    uint32_t pageRva = 0, blockSize = 0;
    if (!file.u32(p, pageRva) || !file.u32(p + 4, blockSize)) break;
    // A block shorter than its header would make no progress (a size of 0 would loop forever), so
    // it ends the walk just as an overrun of the directory or the file does.
    if (blockSize < kBlockHeaderSize || p + blockSize > end || !file.has(p, blockSize)) break;
    // A SizeOfBlock of 0x10 gives (16 - 8) / 2 = 4 entries. An odd size drops the last byte.
    uint32_t count = (blockSize - kBlockHeaderSize) / 2;
    blocks_.push_back({pageRva, uint32_t(p), uint32_t(entries_.size()), count});
    for (uint32_t i = 0; i < count; ++i) entries_.push_back(file.u16or0(p + kBlockHeaderSize + 2 * i));
    p += blockSize;
  }
  blocksByPage_.resize(blocks_.size());
  for (uint32_t i = 0; i < blocksByPage_.size(); ++i) blocksByPage_[i] = i;
  // Blocks that share a page keep their directory order, so lower_bound lands on the first of
  // them.
  std::stable_sort(blocksByPage_.begin(), blocksByPage_.end(),
                   [this](uint32_t a, uint32_t b) { return blocks_[a].pageRva < blocks_[b].pageRva; });
}

const TRelocationBlock* TRelocationMarks::findBlock(uint32_t rva) const {
  auto byPage = [this](uint32_t page) -> const TRelocationBlock* {
    auto it = std::lower_bound(blocksByPage_.begin(), blocksByPage_.end(), page,
                               [this](uint32_t i, uint32_t pg) { return blocks_[i].pageRva < pg; });
    return it != blocksByPage_.end() && blocks_[*it].pageRva == page ? &blocks_[*it] : nullptr;
  };
  const uint32_t page = rva & ~kPageMask;
  if (const TRelocationBlock* b = byPage(page)) return b;
  // A dword at the end of the previous page may reach three bytes into this one.
  if ((rva & kPageMask) < 4 && page != 0) return byPage(page - 0x1000);
  return nullptr;
}

int32_t TRelocationMarks::entryIndex(const TRelocationBlock& block, uint32_t rva) const {
  const uint32_t d = rva - block.pageRva;
  for (uint32_t i = 0; i < block.count; ++i) {
    uint16_t e = entries_[block.firstEntry + i];
    uint32_t o = e & kPageMask;
    // An entry covers the four bytes starting at its offset. Entries of other types are passed
    // over.
    if (e >> 12 == kTypeHighLow && o <= d && d <= o + 3) return int32_t(i);
  }
  return -1;
}

uint8_t TRelocationMarks::isRelocated(uint32_t rva) const {
  const TRelocationBlock* b = findBlock(rva);
  const int32_t i = b ? entryIndex(*b, rva) : -1;
  if (i < 0) return 0;
  // The result is 1 when rva is the entry's own offset, otherwise 2.
  return (entries_[b->firstEntry + uint32_t(i)] & kPageMask) == rva - b->pageRva ? 1 : 2;
}

uint32_t TRelocationMarks::entryOffset(uint32_t rva) const {
  const TRelocationBlock* b = findBlock(rva);
  const int32_t i = b ? entryIndex(*b, rva) : -1;
  // Entry i lies 2*i bytes past the 8-byte block header. A block at 0x5000 with i = 3 gives
  // 0x500E.
  return i < 0 ? kNone : b->fileOffset + kBlockHeaderSize + 2 * uint32_t(i);
}

}  // namespace ryx

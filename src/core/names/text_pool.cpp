/*
 * Keeps texts in fixed blocks. allocText appends to the last block, falls back to a first-fit
 * search of free slots in every block, and only then adds a block. freeText finds the slot by
 * walking its block from the start, then merges it with free neighbours.
 */
#include "core/names/text_pool.h"

#include <cstring>

namespace ryx {

TTextPool::TTextPool() { blocks_.push_back(newBlock()); }

TTextPool::TextBlock TTextPool::newBlock() {
  TextBlock b;
  b.base = std::make_unique<uint8_t[]>(kBlockSize);
  return b;
}

void TTextPool::clear() {
  blocks_.resize(1);
  blocks_[0].end = 0;
  blocks_[0].freeBytes = kBlockSize;
}

char* TTextPool::writeSlot(TextBlock& block, uint32_t at, const char* text, uint32_t n) {
  uint8_t* slot = block.base.get() + at;
  // n counts the text plus its zero, so the length byte equals the bytes that follow it and the
  // slot takes n + 1 bytes in all.
  slot[0] = uint8_t(n);
  std::memcpy(slot + 1, text, n - 1);
  slot[n] = 0;
  block.end = at + n + 1;
  block.freeBytes -= int32_t(n + 1);
  return reinterpret_cast<char*>(slot + 1);
}

char* TTextPool::reuseFreeSlot(const char* text, uint32_t n) {
  for (TextBlock& b : blocks_) {
    // Skips any block whose free-byte hint is below three times n, a cheap filter before walking
    // its slots.
    if (int64_t(3) * n > b.freeBytes) continue;
    uint8_t* base = b.base.get();
    for (uint32_t at = 0; at < b.end; at += base[at] + 1u) {
      uint32_t length = base[at];
      // A reused slot keeps its old length byte, so a 20-byte slot that takes a 6-byte text stays
      // 20 bytes long, and all 21 bytes leave freeBytes.
      if (base[at + 1] != 0 || length < n) continue;
      std::memcpy(base + at + 1, text, n - 1);
      base[at + n] = 0;
      b.freeBytes -= int32_t(length + 1);
      return reinterpret_cast<char*>(base + at + 1);
    }
  }
  return nullptr;
}

char* TTextPool::allocText(const char* text) {
  uint32_t n = uint32_t(strnlen(text, kMaxText)) + 1;
  TextBlock& last = blocks_.back();
  // The last block is appended to only while the new slot ends strictly below kBlockSize. With end
  // 65530 and n 5, 65536 is not below 65536, so the free-slot search runs instead.
  if (last.end + n + 1 < kBlockSize) return writeSlot(last, last.end, text, n);
  if (char* reused = reuseFreeSlot(text, n)) return reused;
  blocks_.push_back(newBlock());
  return writeSlot(blocks_.back(), 0, text, n);
}

void TTextPool::freeText(const char* text) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  for (TextBlock& b : blocks_) {
    uint8_t* base = b.base.get();
    if (p < base || p > base + kBlockSize) continue;
    uint32_t previous = kBlockSize;  // none
    uint32_t at = 0;
    while (at < b.end && base + at + 1 != p) {
      previous = at;
      at += base[at] + 1u;
    }
    if (at >= b.end || base[at + 1] == 0) return;  // no such slot, or freed already
    base[at + 1] = 0;
    b.freeBytes += base[at] + 1;
    // Merges only when the combined length still fits the one length byte; free slots of 100 and
    // 200 stay apart, since 100 + 200 + 1 is 301.
    if (previous != kBlockSize && base[previous + 1] == 0 && base[previous] + base[at] + 1u < 256) {
      base[previous] = uint8_t(base[previous] + base[at] + 1);
      at = previous;
    }
    uint32_t next = at + base[at] + 1u;
    if (next < b.end && base[next + 1] == 0 && base[at] + base[next] + 1u < 256)
      base[at] = uint8_t(base[at] + base[next] + 1);
    return;
  }
}

}  // namespace ryx

/*
 * Allocation helpers over the process heap: one returns a new block, zero-filled on request, and
 * the other copies min(old, new) bytes into a fresh block before releasing the old one.
 */
#include "core/tracer/winapi/memory_blocks.h"

#include <algorithm>
#include <vector>

namespace ryx::winapi {

uint32_t allocateBlock(TApiCall& c, uint32_t size, bool zero) {
  const uint32_t block = c.process.heap.allocate(size);
  if (block && zero) c.write(block, std::vector<uint8_t>(size).data(), size);
  return block;
}

uint32_t reallocateBlock(TApiCall& c, uint32_t block, uint32_t size, bool zero) {
  if (!block) return allocateBlock(c, size, zero);
  const uint32_t old = c.process.heap.sizeOf(block);
  const uint32_t moved = allocateBlock(c, size, zero);
  if (!moved) return 0;
  // Shrinking 16 bytes to 8 copies 8.
  std::vector<uint8_t> bytes(std::min(old, size));
  c.read(block, bytes.data(), uint32_t(bytes.size()));
  c.write(moved, bytes.data(), uint32_t(bytes.size()));
  c.process.heap.release(block);
  return moved;
}

}  // namespace ryx::winapi

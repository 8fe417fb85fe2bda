// The fuzz input as a loaded file: a file block holding a copy of the bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/image/file_block.h"

inline std::unique_ptr<ryx::TFileBlock> fuzzBlock(const uint8_t* data, size_t size) {
  auto block = ryx::TFileBlock::allocate(size);
  if (block && size) {
    std::memcpy(block->lock(), data, size);
    block->unlock();
  }
  return block;
}

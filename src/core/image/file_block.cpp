#include "core/image/file_block.h"

#include <new>

namespace ryx {

std::unique_ptr<TFileBlock> TFileBlock::allocate(uint64_t fileSize) {
  if (fileSize > kMaxFileSize) return nullptr;
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[fileSize + kPadding]());
  if (!bytes) return nullptr;
  return std::unique_ptr<TFileBlock>(new TFileBlock(std::move(bytes), uint32_t(fileSize)));
}

}  // namespace ryx

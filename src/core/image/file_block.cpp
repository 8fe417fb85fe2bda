#include "core/image/file_block.h"

#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace ryx {
namespace {

#ifdef __linux__
constexpr size_t kHugePage = size_t(2) << 20;

// Large blocks go on huge-page boundaries and ask for huge pages: the read
// that fills them then faults once per 2 MiB instead of once per 4 KiB,
// which was most of a large file's load.
uint8_t* allocateBytes(size_t size) {
  if (size < kHugePage) return static_cast<uint8_t*>(std::malloc(size));
  const size_t whole = (size + kHugePage - 1) & ~(kHugePage - 1);
  void* p = std::aligned_alloc(kHugePage, whole);
  if (p) madvise(p, whole, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(p);
}
#else
uint8_t* allocateBytes(size_t size) { return static_cast<uint8_t*>(std::malloc(size)); }
#endif

}  // namespace

void TFileBlock::FreeBytes::operator()(uint8_t* bytes) const { std::free(bytes); }

std::unique_ptr<TFileBlock> TFileBlock::allocate(uint64_t fileSize) {
  if (fileSize > kMaxFileSize) return nullptr;
  // Left uninitialised: the caller fills the file's bytes, and zeroing a
  // large block first would cost as much as reading the file.
  Bytes bytes(allocateBytes(size_t(fileSize) + kPadding));
  if (!bytes) return nullptr;
  std::memset(bytes.get() + fileSize, 0, kPadding);
  return std::unique_ptr<TFileBlock>(new TFileBlock(std::move(bytes), uint32_t(fileSize)));
}

}  // namespace ryx

// The loaded file's bytes: one block of file size + 16 zero bytes, so a decoder
// may read a whole instruction at any position. Users lock it for the length of
// one operation; the lock count tells whether it may be freed.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

namespace ryx {

class TFileBlock {
 public:
  static constexpr uint32_t kPadding = 16;
  // Largest file that fits: the block size must stay a 32-bit quantity.
  static constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull - kPadding;

  // The caller writes all fileSize bytes; only the padding comes zeroed.
  // Null when the size is too large or memory is short.
  static std::unique_ptr<TFileBlock> allocate(uint64_t fileSize);

  uint8_t* lock() { lockCount_.fetch_add(1); return bytes_.get(); }
  void unlock() {
    uint32_t n = lockCount_.load();
    while (n > 0 && !lockCount_.compare_exchange_weak(n, n - 1)) {}
  }
  uint32_t lockCount() const { return lockCount_.load(); }
  // The bytes, for the block's owner (the document), which keeps them alive
  // as long as it hands them out.
  const uint8_t* bytes() const { return bytes_.get(); }
  uint32_t fileSize() const { return fileSize_; }

 private:
  struct FreeBytes {
    void operator()(uint8_t* bytes) const;
  };
  using Bytes = std::unique_ptr<uint8_t[], FreeBytes>;

  TFileBlock(Bytes bytes, uint32_t fileSize) : bytes_(std::move(bytes)), fileSize_(fileSize) {}

  Bytes bytes_;
  uint32_t fileSize_;
  std::atomic<uint32_t> lockCount_{0};
};

// Scoped lock: unlocks on every path out of a block.
class TBlockLock {
 public:
  explicit TBlockLock(TFileBlock* block) : block_(block), bytes_(block ? block->lock() : nullptr) {}
  ~TBlockLock() { if (block_) block_->unlock(); }
  TBlockLock(const TBlockLock&) = delete;
  TBlockLock& operator=(const TBlockLock&) = delete;
  uint8_t* bytes() const { return bytes_; }

 private:
  TFileBlock* block_;
  uint8_t* bytes_;
};

}  // namespace ryx

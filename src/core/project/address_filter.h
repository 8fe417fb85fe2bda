// A quick "certainly absent" for addresses: two bits in one 64-bit word per
// address added since the last reset. A clear bit means the address was
// never added; two set bits mean it may have been. About 16 bits per address
// keep the wrong "may" near one in fifty, at one memory access.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ryx {

class TAddressFilter {
 public:
  static constexpr size_t kBitsPerAddress = 16;

  // Empty, with room for `addresses` before the wrong answers grow.
  void reset(size_t addresses) {
    uint32_t log2Bits = 6;
    while (log2Bits < 31 && (uint64_t(1) << log2Bits) < uint64_t(addresses) * kBitsPerAddress) ++log2Bits;
    words_.assign(size_t(1) << (log2Bits - 6), 0);
    shift_ = 32 - (log2Bits - 6);
  }
  size_t room() const { return words_.size() * 64 / kBitsPerAddress; }

  void add(uint32_t address) { words_[word(address)] |= bits(address); }
  bool mayHold(uint32_t address) const {
    if (words_.empty()) return false;
    const uint64_t b = bits(address);
    return (words_[word(address)] & b) == b;
  }

 private:
  // Fibonacci hashing: the top bits of a product spread near addresses apart.
  size_t word(uint32_t address) const { return size_t(uint64_t(address * 0x9E3779B1u) >> shift_); }
  static uint64_t bits(uint32_t address) {
    const uint32_t h = address * 0x85EBCA6Bu;
    return uint64_t(1) << (h >> 26) | uint64_t(1) << (h >> 20 & 63);
  }

  std::vector<uint64_t> words_;
  uint32_t shift_ = 32;  // leaves the word index
};

}  // namespace ryx

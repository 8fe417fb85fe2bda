// Bounded little-endian reads from outside bytes. Every raw read of a file's
// headers goes through here, so the limits are enforced in one place and no
// offset arithmetic can wrap around: positions and lengths are 64-bit.
#pragma once
#include <cstdint>
#include <cstring>

namespace ryx {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, uint64_t size) : data_(data), size_(data ? size : 0) {}

  uint64_t size() const { return size_; }
  const uint8_t* data() const { return data_; }

  // True when [offset, offset + length) lies inside the buffer.
  bool has(uint64_t offset, uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  bool u8(uint64_t offset, uint8_t& out) const { return read(offset, &out, 1); }
  bool u16(uint64_t offset, uint16_t& out) const {
    uint8_t b[2];
    if (!read(offset, b, 2)) return false;
    out = uint16_t(b[0] | b[1] << 8);
    return true;
  }
  bool u32(uint64_t offset, uint32_t& out) const {
    uint8_t b[4];
    if (!read(offset, b, 4)) return false;
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
  }

  // Convenience forms for fields whose absence reads as zero.
  uint16_t u16or0(uint64_t offset) const { uint16_t v = 0; u16(offset, v); return v; }
  uint32_t u32or0(uint64_t offset) const { uint32_t v = 0; u32(offset, v); return v; }

  bool bytesEqual(uint64_t offset, const char* text, uint64_t length) const {
    return has(offset, length) && std::memcmp(data_ + offset, text, length) == 0;
  }

 private:
  bool read(uint64_t offset, uint8_t* out, uint64_t length) const {
    if (!has(offset, length)) return false;
    std::memcpy(out, data_ + offset, length);
    return true;
  }

  const uint8_t* data_;
  uint64_t size_;
};

}  // namespace ryx

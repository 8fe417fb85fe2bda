// The loaded image as the check thread reads it: the bytes and the header
// model of one load, bounded by the file, and fixed for the length of one scan.
#pragma once
#include <cstdint>
#include <vector>

namespace ryx {

class TImageInfo;

struct TScanSection {
  uint32_t virtualAddress = 0;
  uint32_t rawPointer = 0;
  uint32_t rawSize = 0;
  uint32_t characteristics = 0;

  bool isCode() const { return (characteristics & 0x20000020u) != 0; }
  uint64_t rawEnd() const { return uint64_t(rawPointer) + rawSize; }
};

// The sections' raw data with every file byte once: the parts an earlier
// section already holds are left out, which may split a section or drop it.
// Sections without overlaps come through unchanged.
std::vector<TScanSection> eachByteOnce(const std::vector<TScanSection>& sections);

class TScanImage {
 public:
  // bytes: the image's file block, its fileSize bytes plus the zero padding.
  TScanImage(const TImageInfo& image, const uint8_t* bytes);

  const uint8_t* bytes() const { return bytes_; }
  uint32_t size() const { return size_; }
  bool isPE() const { return isPE_; }
  uint32_t imageBase() const { return imageBase_; }
  // The section headers that lie inside the file, in header order.
  const std::vector<TScanSection>& sections() const { return sections_; }
  // Data directory entry (RVA), 0 when the header has none.
  uint32_t directoryRva(uint32_t index) const;

  // File offset of an RVA through the section headers, kNone when it maps
  // to no position inside the file.
  uint32_t rvaToOffset(uint32_t rva) const;
  // Image offset minus the address the listing shows for it.
  int32_t addressDelta(uint32_t offset) const;
  // Memory address shown for an offset.
  uint32_t displayAddressOf(uint32_t offset) const;

  bool rawDataInside(const TScanSection& s) const { return s.rawEnd() <= size_; }
  // Little-endian reads; 0 for what lies outside the file.
  uint32_t u32(uint64_t at) const;
  uint16_t u16(uint64_t at) const;

 private:
  const TImageInfo& image_;
  const uint8_t* bytes_;
  uint32_t size_;
  bool isPE_;
  uint32_t imageBase_ = 0;
  std::vector<TScanSection> sections_;

  // Between two section boundaries the shown address is the offset plus a
  // constant, or a constant (0 where the headers do not allow it): one such
  // stretch is kept, since the scan asks in ascending order.
  struct Stretch {
    uint64_t lo = 1, hi = 0;
    bool linear = false;
    uint32_t value = 0;  // the constant added, or the constant address
  };
  std::vector<uint64_t> boundaries_;
  mutable Stretch stretch_;
};

}  // namespace ryx

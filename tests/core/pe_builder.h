// Hand-made DOS and PE images for the image-model tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/image/file_block.h"
#include "core/image/image_info.h"

namespace ryx::test {

class PeBuilder {
 public:
  explicit PeBuilder(size_t size = 0x1000) : bytes(size, 0) {}

  PeBuilder& u8(size_t at, uint8_t v) { grow(at + 1); bytes[at] = v; return *this; }
  PeBuilder& u16(size_t at, uint16_t v) { u8(at, uint8_t(v)); return u8(at + 1, uint8_t(v >> 8)); }
  PeBuilder& u32(size_t at, uint32_t v) { u16(at, uint16_t(v)); return u16(at + 2, uint16_t(v >> 16)); }
  PeBuilder& text(size_t at, const char* s) {
    for (size_t i = 0; s[i]; ++i) u8(at + i, uint8_t(s[i]));
    return *this;
  }

  // A DOS header: "MZ", e_cparhdr, e_ip, e_cs, e_lfanew.
  PeBuilder& dos(uint16_t paragraphs, uint16_t ip, uint16_t cs, uint32_t lfanew = 0) {
    text(0, "MZ");
    u16(8, paragraphs);
    u16(0x14, ip);
    u16(0x16, cs);
    return u32(0x3C, lfanew);
  }

  // A PE header at pe with 16 data directories and room for the sections.
  PeBuilder& pe(uint32_t at, uint32_t imageBase, uint32_t entryRva, uint16_t sectionCount,
                uint32_t directoryCount = 16) {
    peAt = at;
    this->directoryCount = directoryCount;
    dos(4, 0, 0, at);
    text(at, "PE");
    u16(at + 6, sectionCount);
    u32(at + 0x28, entryRva);
    u32(at + 0x34, imageBase);
    return u32(at + 0x74, directoryCount);
  }

  PeBuilder& directory(uint32_t index, uint32_t rva, uint32_t size) {
    u32(peAt + 0x78 + 8 * index, rva);
    return u32(peAt + 0x7C + 8 * index, size);
  }

  PeBuilder& section(uint32_t index, const char* name, uint32_t va, uint32_t vsize, uint32_t raw,
                     uint32_t rawSize, uint32_t characteristics = 0x60000020) {
    size_t at = peAt + 0x78 + 8 * directoryCount + 40 * index;
    text(at, name);
    u32(at + 8, vsize);
    u32(at + 12, va);
    u32(at + 16, rawSize);
    u32(at + 20, raw);
    return u32(at + 36, characteristics);
  }

  PeBuilder& resize(size_t size) { bytes.resize(size); return *this; }

  std::unique_ptr<TFileBlock> block() const {
    auto b = TFileBlock::allocate(bytes.size());
    if (!bytes.empty()) std::memcpy(b->lock(), bytes.data(), bytes.size());
    b->unlock();
    return b;
  }

  std::vector<uint8_t> bytes;
  uint32_t peAt = 0;
  uint32_t directoryCount = 16;

 private:
  void grow(size_t n) { if (bytes.size() < n) bytes.resize(n, 0); }
};

// A well-formed image: base 0x400000, header 0x400 bytes, .text at RVA
// 0x1000 (file 0x400, 0x200 bytes), .data at RVA 0x2000 (file 0x600, 0x200).
inline PeBuilder standardImage() {
  PeBuilder b(0x800);
  b.pe(0x80, 0x400000, 0x1010, 2);
  b.section(0, ".text", 0x1000, 0x180, 0x400, 0x200);
  b.section(1, ".data", 0x2000, 0x300, 0x600, 0x200, 0xC0000040);
  return b;
}

// The standard image exporting from file 0x600 (RVA 0x2000): Base 5, four
// functions (RVA 0x1000, 0x1010, 0, 0x1030), names "Beta" -> 1 and
// "Alpha" -> 0.
inline PeBuilder exportingImage() {
  PeBuilder b = standardImage();
  b.directory(0, 0x2000, 0x100);
  b.u32(0x600 + 16, 5).u32(0x600 + 20, 4).u32(0x600 + 24, 2);
  b.u32(0x600 + 28, 0x2040).u32(0x600 + 32, 0x2060).u32(0x600 + 36, 0x2070);
  b.u32(0x640, 0x1000).u32(0x644, 0x1010).u32(0x648, 0).u32(0x64C, 0x1030);
  b.u32(0x660, 0x2080).u32(0x664, 0x2090);
  b.u16(0x670, 1).u16(0x672, 0);
  b.text(0x680, "Beta").text(0x690, "Alpha");
  return b;
}

// A builder's bytes loaded: the file block and its parsed image model.
struct LoadedImage {
  explicit LoadedImage(const PeBuilder& b, const char* name = "test.exe") : block(b.block()) {
    info.parse(block->bytes(), uint32_t(b.bytes.size()), name);
  }
  // The bytes the image was parsed from.
  ByteReader file() const { return ByteReader(block->bytes(), info.fileSize); }
  std::unique_ptr<TFileBlock> block;
  TImageInfo info;
};

}  // namespace ryx::test

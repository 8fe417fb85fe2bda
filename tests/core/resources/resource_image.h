// Small images with a resource tree built from a list of resources: each a
// type, a name (an id, or a UTF-16 name) and its data bytes (first language
// only). The tree and the data lie in one section from file 0x200 (RVA
// 0x1000) to the end of the file.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "../hostile_images.h"
#include "core/image/scan_image.h"

namespace ryx::test {

struct ResourceSpec {
  uint32_t type = 0;
  uint32_t id = 0;       // used when name is empty
  std::u16string name;
  std::vector<uint8_t> data;
};

// Little-endian bytes of 16-bit words and UTF-16 texts with their zero unit.
class WordBytes {
 public:
  WordBytes& w(uint16_t v) { bytes.push_back(uint8_t(v)); bytes.push_back(uint8_t(v >> 8)); return *this; }
  WordBytes& d(uint32_t v) { return w(uint16_t(v)).w(uint16_t(v >> 16)); }
  WordBytes& text(const std::u16string& s) {
    for (char16_t c : s) w(c);
    return w(0);
  }
  WordBytes& align4() {
    while (bytes.size() % 4) bytes.push_back(0);
    return *this;
  }
  std::vector<uint8_t> bytes;
};

inline PeBuilder resourceImage(const std::vector<ResourceSpec>& resources) {
  const uint32_t root = kHostileRaw;
  std::map<uint32_t, std::vector<const ResourceSpec*>> byType;
  for (const ResourceSpec& r : resources) byType[r.type].push_back(&r);
  PeBuilder b(0x200);
  uint32_t next = root + 16 + 8 * uint32_t(byType.size());
  b.u16(root + 14, uint16_t(byType.size()));
  uint32_t typeEntry = root + 16;
  for (const auto& [type, list] : byType) {
    uint32_t dir = next;
    next += 16 + 8 * uint32_t(list.size());
    b.u32(typeEntry, type).u32(typeEntry + 4, 0x80000000u | (dir - root));
    typeEntry += 8;
    b.u16(dir + 14, uint16_t(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
      const ResourceSpec& r = *list[i];
      uint32_t entry = dir + 16 + 8 * uint32_t(i);
      uint32_t name = r.id;
      if (!r.name.empty()) {
        name = 0x80000000u | (next - root);
        b.u16(next, uint16_t(r.name.size()));
        for (size_t k = 0; k < r.name.size(); ++k) b.u16(next + 2 + 2 * k, r.name[k]);
        next = (next + 2 + 2 * uint32_t(r.name.size()) + 3) & ~3u;
      }
      uint32_t languages = next;
      b.u16(languages + 14, 1).u32(languages + 16, 0x409).u32(languages + 20, languages + 24 - root);
      uint32_t dataEntry = languages + 24, data = dataEntry + 16;
      b.u32(dataEntry, hostileRva(data)).u32(dataEntry + 4, uint32_t(r.data.size()));
      for (size_t k = 0; k < r.data.size(); ++k) b.u8(data + k, r.data[k]);
      next = (data + uint32_t(r.data.size()) + 3) & ~3u;
      b.u32(entry, name).u32(entry + 4, 0x80000000u | (languages - root));
    }
  }
  next += 16;
  b.resize(next);
  b.pe(0x80, 0x400000, kHostileRva, 1);
  b.directory(2, hostileRva(root), next - root);
  b.section(0, ".rsrc", kHostileRva, next - kHostileRaw, kHostileRaw, next - kHostileRaw, 0x40000040);
  return b;
}

// A builder's image as the resource readers take it.
struct ScannedImage {
  explicit ScannedImage(const PeBuilder& b) : loaded(b), lock(loaded.block.get()), image(loaded.info, lock.bytes()) {}
  LoadedImage loaded;
  TBlockLock lock;
  TScanImage image;
};

}  // namespace ryx::test

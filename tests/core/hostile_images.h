// Small crafted PE images that once made the program hang, eat memory or
// show markup garbage. Each grows with its parameter, so the tests take a
// small one and the benchmark a row of them. All have base 0x400000 and one
// or more sections starting at file offset 0x200 (RVA 0x1000) unless said.
#pragma once
#include <cstdint>
#include <string>

#include "pe_builder.h"

namespace ryx::test {

constexpr uint32_t kHostileRaw = 0x200;  // file offset of the first section
constexpr uint32_t kHostileRva = 0x1000;

inline uint32_t hostileRva(uint32_t offset) { return offset - kHostileRaw + kHostileRva; }

// One section from 0x200 to the end of the file.
inline PeBuilder oneSectionImage(uint32_t size, uint32_t characteristics = 0xE0000060) {
  PeBuilder b(size);
  b.pe(0x80, 0x400000, kHostileRva, 1);
  b.section(0, ".all", kHostileRva, size - kHostileRaw, kHostileRaw, size - kHostileRaw, characteristics);
  return b;
}

// A resource root with `entries` entries of `type` (6 strings, 4 menus),
// every one pointing back at the root. The root's first two fields, read as
// a data entry, name a string block of sixteen one-character strings (type
// 6) or a menu of `menuItems` items (type 4).
inline PeBuilder resourceLoopImage(uint32_t entries, uint32_t type, uint32_t menuItems = 16) {
  const uint32_t root = kHostileRaw;
  const uint32_t data = root + 16 + 8 * entries;
  const uint32_t dataSize = type == 6 ? 64 : 4 + 6 * menuItems;
  PeBuilder b = oneSectionImage(data + dataSize + 16);
  b.directory(2, hostileRva(root), 16 + 8 * entries);
  b.u32(root, hostileRva(data)).u32(root + 4, dataSize).u16(root + 14, uint16_t(entries));
  for (uint32_t i = 0; i < entries; ++i) b.u32(root + 16 + 8 * i, type).u32(root + 20 + 8 * i, 0x80000000u);
  if (type == 6) {
    for (uint32_t k = 0; k < 16; ++k) b.u16(data + 4 * k, 1).u16(data + 4 * k + 2, 'S');
  } else {
    for (uint32_t k = 0; k < menuItems; ++k)
      b.u16(data + 4 + 6 * k, k + 1 == menuItems ? 0x80 : 0).u16(data + 6 + 6 * k, uint16_t(100 + k));
  }
  return b;
}

// `descriptors` import descriptors of one module that all share one lookup
// table of `entries` ordinal entries, which is also their address table.
inline PeBuilder sharedImportTableImage(uint32_t descriptors, uint32_t entries) {
  const uint32_t dir = kHostileRaw;
  const uint32_t name = dir + 20 * (descriptors + 1);
  const uint32_t table = name + 16;
  PeBuilder b = oneSectionImage(table + 4 * entries + 4 + 16, 0xC0000040);
  b.directory(1, hostileRva(dir), 20 * (descriptors + 1));
  b.text(name, "HOSTILE.dll");
  for (uint32_t d = 0; d < descriptors; ++d)
    b.u32(dir + 20 * d, hostileRva(table)).u32(dir + 20 * d + 12, hostileRva(name)).u32(dir + 20 * d + 16, hostileRva(table));
  for (uint32_t i = 0; i < entries; ++i) b.u32(table + 4 * i, 0x80000000u | (i + 1));
  return b;
}

// `count` section headers (the full 16 bits of NumberOfSections), each a
// code section covering the whole file, and one call in the file's last
// bytes. The file is the header table plus `codeBytes` bytes.
inline PeBuilder coveringSectionsImage(uint16_t count, uint32_t codeBytes = 0x200) {
  const uint32_t table = 0x80 + 0x78 + 8 * 16;
  const uint32_t size = (table + 40 * uint32_t(count) + codeBytes + 0x1FF) & ~0x1FFu;
  PeBuilder b(size);
  b.pe(0x80, 0x400000, 0x1000, count);
  for (uint32_t i = 0; i < count; ++i) b.section(i, ".code", 0, size, 0, size, 0x60000020);
  for (uint32_t at = size - 0x30; at < size - 0x10; ++at) b.u8(at, 0x90);  // nops: any sweep meets the call
  b.u8(size - 0x10, 0xE8).u32(size - 0xF, 0);                                // call the next instruction
  return b;
}

// A printable run of `runBytes` bytes in .data and `pushes` instructions in
// .text pushing its address: "push 00402000" each. .text at 0x200 (RVA
// 0x1000), .data right behind it (RVA 0x2000 + ...).
inline PeBuilder longTextImage(uint32_t runBytes, uint32_t pushes) {
  const uint32_t textSize = (5 * pushes + 0x1FF) & ~0x1FFu;
  const uint32_t dataRaw = kHostileRaw + textSize;
  const uint32_t dataRva = (kHostileRva + textSize + 0xFFF) & ~0xFFFu;
  const uint32_t dataSize = (runBytes + 1 + 0x1FF) & ~0x1FFu;
  PeBuilder b(dataRaw + dataSize);
  b.pe(0x80, 0x400000, kHostileRva, 2);
  b.section(0, ".text", kHostileRva, textSize, kHostileRaw, textSize, 0x60000020);
  b.section(1, ".data", dataRva, dataSize, dataRaw, dataSize, 0xC0000040);
  for (uint32_t i = 0; i < pushes; ++i) b.u8(kHostileRaw + 5 * i, 0x68).u32(kHostileRaw + 5 * i + 1, 0x400000 + dataRva);
  for (uint32_t i = 0; i < runBytes; ++i) b.u8(dataRaw + i, uint8_t('a' + i % 26));
  return b;
}

}  // namespace ryx::test

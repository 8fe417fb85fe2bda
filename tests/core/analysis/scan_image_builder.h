// Small PE images for the reference-scan tests: base 0x400000, .text at RVA
// 0x1000 (file 0x400, 0x200 bytes, code), .data at RVA 0x2000 (file 0x600,
// 0x400 bytes) with an import directory and, when asked, string and menu
// resources.
#pragma once
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "core/analysis/check_scan.h"
#include "../disasm/decode_helpers.h"
#include "../pe_builder.h"

namespace ryx::test {

constexpr uint32_t kText = 0x400;        // file offset of .text
constexpr uint32_t kSlot = 0x4020C0;     // KERNEL32.dll ExitProcess's import address table slot

inline uint32_t rvaOfData(uint32_t file) { return file - 0x600 + 0x2000; }

inline PeBuilder scanImage() {
  PeBuilder b(0xA00);
  b.pe(0x80, 0x400000, 0x1000, 2);
  b.section(0, ".text", 0x1000, 0x200, 0x400, 0x200, 0x60000020);
  b.section(1, ".data", 0x2000, 0x400, 0x600, 0x400, 0xC0000040);
  // Import directory at 0x600: one descriptor, KERNEL32.dll, ExitProcess.
  b.directory(1, 0x2000, 40);
  b.u32(0x600, rvaOfData(0x680)).u32(0x60C, rvaOfData(0x640)).u32(0x610, rvaOfData(0x6C0));
  b.text(0x640, "KERNEL32.dll");
  b.u32(0x680, rvaOfData(0x700)).u32(0x6C0, rvaOfData(0x700));
  b.text(0x702, "ExitProcess");
  return b;
}

// A string table (blocks of 16 strings; only the given ones non-empty) and
// a menu whose items carry the given ids, in the resource directory at 0x800.
struct Resources {
  std::vector<uint32_t> stringIds;
  std::vector<uint16_t> menuIds;  // 0 is a separator
};

inline void addResources(PeBuilder& b, const Resources& r) {
  const uint32_t root = 0x800;
  b.directory(2, rvaOfData(root), 0x200);
  uint32_t at = root + 0x10;  // root entries
  uint16_t types = uint16_t((r.stringIds.empty() ? 0 : 1) + (r.menuIds.empty() ? 0 : 1));
  b.u16(root + 14, types);
  uint32_t next = root + 0x10 + 8 * types;  // where the next directory goes
  auto directory = [&](uint32_t count) {
    uint32_t d = next;
    b.u16(d + 14, uint16_t(count));
    next += 16 + 8 * count;
    return d;
  };
  // Below a name entry: one language, its data entry, and room for the data.
  auto leaf = [&](uint32_t nameEntry, uint32_t id, uint32_t size) {
    uint32_t languages = directory(1);
    b.u32(nameEntry, id).u32(nameEntry + 4, 0x80000000u | (languages - root));
    uint32_t data = next;
    next += 16;
    b.u32(languages + 16, 0x409).u32(languages + 20, data - root);
    uint32_t bytes = next;
    b.u32(data, rvaOfData(bytes)).u32(data + 4, size);
    next += (size + 3) & ~3u;
    return bytes;
  };
  if (!r.stringIds.empty()) {
    std::vector<uint32_t> blocks;
    for (uint32_t id : r.stringIds)
      if (std::find(blocks.begin(), blocks.end(), id / 16 + 1) == blocks.end()) blocks.push_back(id / 16 + 1);
    uint32_t type = directory(uint32_t(blocks.size()));
    b.u32(at, 6).u32(at + 4, 0x80000000u | (type - root));
    at += 8;
    for (size_t i = 0; i < blocks.size(); ++i) {
      uint32_t data = leaf(type + 16 + 8 * uint32_t(i), blocks[i], 64);
      for (uint32_t k = 0; k < 16; ++k) {
        bool used = std::find(r.stringIds.begin(), r.stringIds.end(), (blocks[i] - 1) * 16 + k) != r.stringIds.end();
        b.u16(data, used ? 1 : 0).u16(data + 2, used ? 'S' : 0);
        data += used ? 4 : 2;
      }
    }
  }
  if (!r.menuIds.empty()) {
    uint32_t type = directory(1);
    b.u32(at, 4).u32(at + 4, 0x80000000u | (type - root));
    uint32_t size = 4 + 6 * uint32_t(r.menuIds.size()) + 2;
    uint32_t data = leaf(type + 16, 1, size);
    b.u16(data, 0).u16(data + 2, 0);
    data += 4;
    for (size_t i = 0; i < r.menuIds.size(); ++i) {
      b.u16(data, i + 1 == r.menuIds.size() ? 0x80 : 0).u16(data + 2, r.menuIds[i]).u16(data + 4, 0);
      data += 6;
    }
  }
}

inline PeBuilder& code(PeBuilder& b, uint32_t at, const char* hex) {
  for (uint8_t byte : parseHex(hex)) b.u8(at++, byte);
  return b;
}

struct Scanned {
  TRefTables tables;
  std::string summary;
};

inline std::unique_ptr<Scanned> scan(const PeBuilder& b, bool extreme = false) {
  auto s = std::make_unique<Scanned>();
  LoadedImage image(b);
  TScanCallbacks callbacks;
  callbacks.SetStatus = [&](const std::string& text) { s->summary = text; };
  std::atomic<bool> stop{false};
  runCheckScan(image.info, image.block->bytes(), TScanOptions{extreme}, s->tables, callbacks, stop);
  return s;
}

}  // namespace ryx::test

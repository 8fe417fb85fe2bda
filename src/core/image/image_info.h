// Parsed view of a loaded file's DOS and PE headers, and the conversions
// between the three address kinds: file offset, RVA and memory address.
// The value kNone (0xFFFFFFFF) means "no position" everywhere.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/image/file_block.h"
#include "core/image/relocation_table.h"
#include "core/util/byte_reader.h"

namespace ryx {

constexpr uint32_t kNone = 0xFFFFFFFFu;

struct TSection {
  char name[9] = {};
  uint32_t virtualAddress = 0;
  uint32_t virtualSize = 0;
  uint32_t rawPointer = 0;
  uint32_t rawSize = 0;
  uint32_t characteristics = 0;
};

class TImageInfo {
 public:
  TImageInfo() = default;
  TImageInfo(const TImageInfo&) = delete;
  TImageInfo& operator=(const TImageInfo&) = delete;

  // Rebuilds every member from the block's first fileSize bytes. Never fails:
  // malformed headers leave the corresponding flags at 0 and lists short.
  void parse(TFileBlock* block, uint32_t fileSize, const std::string& fileName);

  uint8_t* lock() { return hImage ? hImage->lock() : nullptr; }
  void unlock() { if (hImage) hImage->unlock(); }

  // Null when index is out of range.
  const TSection* getSection(uint32_t index) const;
  const TSection* sectionByRva(uint32_t rva) const;
  const TSection* sectionByOffset(uint32_t offset) const;

  uint32_t rvaToOffset(uint32_t rva, bool allowHeader) const;
  uint32_t offsetToRva(uint32_t offset) const;
  uint32_t offsetToAddress(uint32_t offset) const;
  int32_t tlsCallbackIndex(uint32_t offset) const;

  TFileBlock* hImage = nullptr;
  uint32_t fileSize = 0;
  uint32_t isMZ = 0;
  uint32_t isPE = 0;
  uint32_t isPE32Plus = 0;  // a 64-bit PE header, left unread: the file shows as one without PE header
  uint32_t dosHeaderSize = 0;
  uint32_t dosEntryOffset = kNone;
  uint16_t dosCS = 0;
  uint32_t peOffset = 0;
  uint32_t imageBase = 0;
  uint32_t entryOffset = kNone;
  uint32_t entryAddress = kNone;
  uint8_t sectionCount = 0;
  std::vector<TSection> sections;
  uint32_t minRawPointer = kNone;
  uint32_t minVirtualAddress = kNone;
  uint32_t imageEnd = 0;
  uint32_t tlsCallbackCount = 0;
  std::vector<uint32_t> tlsCallbackOffsets;
  std::vector<uint32_t> tlsCallbackSlots;
  std::string fileName;
  std::unique_ptr<TRelocationTable> relocations;
  uint32_t hasImports = 0;
  uint32_t importDirOffset = 0;
  uint32_t importSectionEnd = 0;
  uint32_t hasExports = 0;
  uint32_t hasResourceMenus = 0;
  uint32_t hasResourceStrings = 0;

 private:
  void reset(const std::string& name);
  void parseDos(const ByteReader& file);
  void parsePe(const ByteReader& file, uint32_t pe);
  void readSections(const ByteReader& file, uint64_t table, uint32_t count);
  void readResourceRoot(const ByteReader& file, uint32_t off);
  void readTlsCallbacks(const ByteReader& file, uint32_t off);
};

// Memory address of a file offset computed from the raw headers alone; 0 when
// the headers do not allow it. outVa/outRaw receive the section's virtual
// address and raw pointer when given.
uint32_t peOffsetToAddress(uint32_t offset, const uint8_t* image, uint32_t size,
                           uint32_t* outVa = nullptr, uint32_t* outRaw = nullptr);

// The address shown for a file offset: the offset itself, or with virtual set
// the memory address (offset + 0x200000 for files without an MZ header).
uint32_t displayAddress(uint32_t offset, const uint8_t* image, uint32_t size, bool isVirtual);

}  // namespace ryx

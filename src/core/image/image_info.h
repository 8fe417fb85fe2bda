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

// One section header as the address rules read it: its first
// pe::kSectionAddressPart bytes lie in the file; whole when all of it does.
struct TSectionHeader {
  uint32_t virtualAddress = 0;
  uint32_t rawSize = 0;
  uint32_t rawPointer = 0;
  uint32_t characteristics = 0;  // 0 unless whole
  bool whole = false;
};

// The header fields as the file gives them, read whatever they say. The
// image model below keeps what they validate; the listing's and the scan's
// address rules work from these.
struct THeaderFields {
  bool mzSignature = false;       // "MZ" at offset 0
  bool newHeaderRead = false;     // the file holds e_lfanew
  uint32_t newHeader = 0;         // e_lfanew, 0 when not read
  bool peSignature = false;       // "PE" at e_lfanew
  uint32_t imageBase = 0;
  uint32_t directoryCount = 0;
  uint32_t sectionCount = 0;      // the full 16-bit count
  // The section table's first 40 bytes lie in the file, whatever the count.
  bool firstHeaderWhole = false;
  uint32_t firstVirtualAddress = 0;
  uint32_t firstRawPointer = 0;
  // The counted headers, up to the first whose address part leaves the file.
  std::vector<TSectionHeader> headers;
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

  // The address rules of the listing and the scan, over the header fields.
  // The memory address of a file offset: through the section whose raw data
  // holds it, else image base + offset; 0 when the file is below 512 bytes,
  // its PE header is cut or a counted section header leaves the file before
  // one matched.
  uint32_t memoryAddressOf(uint32_t offset) const;
  // The address shown for a file offset: the offset itself, or with
  // memoryAddresses set the memory address (offset + 0x200000 for files
  // without an MZ signature, the offset for an MZ file without a PE header).
  uint32_t displayAddress(uint32_t offset, bool memoryAddresses) const;
  // The file offset of an RVA through the sections' raw data (not their
  // virtual size); RVAs below the first section map to themselves. kNone
  // for files below 512 bytes or without a PE signature and a whole first
  // section header. The result may lie behind a truncated file's end.
  uint32_t rawOffsetOfRva(uint32_t rva) const;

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
  THeaderFields fields;

 private:
  void reset(const std::string& name);
  void readFields(const ByteReader& file);
  void parseDos(const ByteReader& file);
  void parsePe(const ByteReader& file, uint32_t pe);
  void readSections(const ByteReader& file, uint64_t table, uint32_t count);
  void readResourceRoot(const ByteReader& file, uint32_t off);
  void readTlsCallbacks(const ByteReader& file, uint32_t off);
};

}  // namespace ryx

// Parsed view of a loaded file's DOS and PE headers, and the conversions
// between the three address kinds: file offset, RVA and memory address.
// The value kNone (0xFFFFFFFF) means "no position" everywhere.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// One header of the section table, as far as the file holds it.
struct TSectionHeader {
  uint32_t headerOffset = 0;  // file offset of the header
  uint32_t bytesInFile = 0;   // of its 40 bytes; fields behind the file's end read 0
  TSection section;

  bool whole() const;
  // Its fields up to the raw pointer lie in the file: what the address rules need.
  bool addressPart() const;
};

// A data directory entry of the optional header.
struct TDataDirectory {
  uint32_t rva = 0;
  uint32_t size = 0;
  bool inFile = false;  // the entry's 8 bytes lie in the file
};

// The header fields as the file gives them, read whatever they say. The
// image model below keeps what they validate; the listing's, the scan's and
// the dialogs' rules work from these.
struct THeaderFields {
  static constexpr uint32_t kDirectorySlots = 16;

  bool mzSignature = false;       // "MZ" at offset 0
  bool newHeaderRead = false;     // the file holds e_lfanew
  uint32_t newHeader = 0;         // e_lfanew, 0 when not read
  bool peSignature = false;       // "PE" at e_lfanew
  uint32_t entryPointRva = 0;
  uint32_t imageBase = 0;
  uint32_t sectionAlignment = 0;
  uint32_t fileAlignment = 0;
  uint32_t directoryCount = 0;
  uint32_t sectionCount = 0;      // the full 16-bit count
  uint32_t fileCharacteristics = 0;
  uint32_t symbolTablePointer = 0;  // the COFF symbol table's file position
  uint32_t sizeOfImage = 0;
  // Where the section table starts: behind the counted directories, perhaps
  // behind the file's end.
  uint64_t sectionTable = 0;
  uint64_t sectionTableEnd() const { return sectionTable + 40ull * sectionCount; }
  // The section table's first 40 bytes lie in the file, whatever the count.
  bool firstHeaderWhole = false;
  uint32_t firstVirtualAddress = 0;
  uint32_t firstRawPointer = 0;
  // The sixteen standard directory slots, whatever directoryCount says.
  TDataDirectory directories[kDirectorySlots];
  // The one reading of the section table (behind the counted directories):
  // the counted headers, up to the first that starts behind the file's end.
  std::vector<TSectionHeader> sections;
};

class TImageInfo {
 public:
  TImageInfo() = default;
  TImageInfo(const TImageInfo&) = delete;
  TImageInfo& operator=(const TImageInfo&) = delete;

  // Rebuilds every member from the file's bytes (null: the reset state).
  // Never fails: malformed headers leave the corresponding flags at 0 and
  // lists short. The model keeps values only, never the bytes.
  void parse(const uint8_t* bytes, uint32_t fileSize, const std::string& fileName);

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
  // The shift from a DOS program's file offsets to its memory addresses when
  // those are shown: the DOS header size, else 0.
  uint32_t dosAddressShift(bool memoryAddresses) const {
    return memoryAddresses && isMZ && !isPE ? dosHeaderSize : 0;
  }
  // A data directory the header counts and holds; null otherwise.
  const TDataDirectory* directory(uint32_t index) const;
  // Its RVA, 0 without it.
  uint32_t directoryRva(uint32_t index) const {
    const TDataDirectory* d = directory(index);
    return d ? d->rva : 0;
  }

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
  void keepSections(uint32_t count);
  void readResourceRoot(const ByteReader& file, uint32_t off);
  void readTlsCallbacks(const ByteReader& file, uint32_t off);
};

}  // namespace ryx

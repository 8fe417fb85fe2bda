// Where the fields of the DOS and PE headers sit: DOS fields from the start
// of the file, PE fields from the "PE" signature.
#pragma once
#include <cstdint>

namespace ryx::pe {

// DOS header.
constexpr uint32_t kECparhdr = 8;
constexpr uint32_t kEIp = 0x14;
constexpr uint32_t kECs = 0x16;
constexpr uint32_t kELfanew = 0x3C;

// PE header, relative to the signature.
constexpr uint32_t kNumberOfSections = 6;
constexpr uint32_t kPointerToSymbolTable = 12;
constexpr uint32_t kFileCharacteristics = 0x16;
constexpr uint16_t kImageFileDll = 0x2000;
constexpr uint32_t kOptionalMagic = 0x18;
constexpr uint16_t kPe32PlusMagic = 0x20B;  // a 64-bit image: its fields sit elsewhere
constexpr uint32_t kAddressOfEntryPoint = 0x28;
constexpr uint32_t kImageBase = 0x34;
constexpr uint32_t kSectionAlignment = 0x38;
constexpr uint32_t kFileAlignment = 0x3C;
constexpr uint32_t kSizeOfImage = 0x50;
constexpr uint32_t kNumberOfRvaAndSizes = 0x74;
constexpr uint32_t kDataDirectories = 0x78;  // the section table follows the directories
constexpr uint32_t kSectionHeaderSize = 40;

// Section header fields, relative to the header.
constexpr uint32_t kSectionVirtualSize = 8;
constexpr uint32_t kSectionVirtualAddress = 12;
constexpr uint32_t kSectionRawSize = 16;
constexpr uint32_t kSectionRawPointer = 20;
constexpr uint32_t kSectionRelocations = 24;  // relocation and line-number pointers and counts
constexpr uint32_t kSectionRelocationsSize = 12;
constexpr uint32_t kSectionCharacteristics = 36;
// The address rules read a header whose first bytes up to the raw pointer lie
// in the file.
constexpr uint32_t kSectionAddressPart = 24;

// Data directory indexes.
enum DataDirectory : uint32_t {
  kExportDir = 0,
  kImportDir = 1,
  kResourceDir = 2,
  kCertificateDir = 4,  // holds a file position, not an RVA
  kRelocDir = 5,
  kTlsDir = 9,
};

}  // namespace ryx::pe

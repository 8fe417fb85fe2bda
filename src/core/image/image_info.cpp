/*
 * Parses a file's DOS and PE headers in two layers. readFields first records the raw header
 * fields, whatever they say. parseDos and parsePe then keep only what checks out: flags, sections,
 * entry point, directory facts and TLS callbacks. The offset, RVA and address conversions work
 * from the kept sections. memoryAddressOf, displayAddress and rawOffsetOfRva work from the raw
 * fields instead.
 */
#include "core/image/image_info.h"

#include <algorithm>
#include <cstring>

#include "core/image/pe_layout.h"

namespace ryx {
namespace {

using namespace pe;

// Ends past 32 bits saturate: a section at 0xFFFFF000 with virtual size 0x2000 ends at
// 0x1_00001000, kept as 0xFFFFFFFF.
uint32_t clampTo32(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v); }

}  // namespace

void TImageInfo::reset(const std::string& name) {
  // fileSize is not cleared here because parse sets it just before calling reset.
  isMZ = isPE = isPE32Plus = dosHeaderSize = peOffset = imageBase = 0;
  dosCS = 0;
  dosEntryOffset = entryOffset = entryAddress = kNone;
  sections.clear();
  sectionCount = 0;
  tlsCallbackOffsets.clear();
  tlsCallbackSlots.clear();
  tlsCallbackCount = 0;
  minRawPointer = minVirtualAddress = kNone;
  imageEnd = 0;
  hasImports = hasExports = hasResourceMenus = hasResourceStrings = 0;
  importDirOffset = importSectionEnd = 0;
  fileName = name;
  relocations.reset();
  fields = THeaderFields();
}

bool TSectionHeader::whole() const { return bytesInFile == kSectionHeaderSize; }
bool TSectionHeader::addressPart() const { return bytesInFile >= kSectionAddressPart; }

void TImageInfo::parse(const uint8_t* bytes, uint32_t size, const std::string& name) {
  fileSize = size;
  reset(name);
  if (!bytes) return;
  ByteReader file(bytes, fileSize);
  // Runs before the MZ check, so the raw fields exist even for non-MZ files; displayAddress
  // depends on mzSignature.
  readFields(file);
  if (fileSize < 64 || !file.bytesEqual(0, "MZ", 2)) return;
  parseDos(file);
  uint32_t pe = file.u32or0(kELfanew);
  // The PE signature must leave room for 0x8C bytes inside the file: a 0x200-byte file with
  // e_lfanew 0x180 reaches 0x20C and is not treated as PE.
  if (pe == 0 || uint64_t(pe) + 0x8C >= fileSize || !file.bytesEqual(pe, "PE", 2)) return;
  // The 32-bit header model would read a 64-bit one's fields at the wrong places.
  if (file.u16or0(uint64_t(pe) + kOptionalMagic) == kPe32PlusMagic) isPE32Plus = 1;
  else parsePe(file, pe);
}

void TImageInfo::readFields(const ByteReader& file) {
  THeaderFields& f = fields;
  f.mzSignature = file.bytesEqual(0, "MZ", 2);
  f.newHeaderRead = file.u32(kELfanew, f.newHeader);
  // An unread e_lfanew counts as 0, so every later field offset starts from the file's beginning.
  if (!f.newHeaderRead) f.newHeader = 0;
  const uint64_t pe = f.newHeader;
  f.peSignature = file.bytesEqual(pe, "PE", 2);
  f.entryPointRva = file.u32or0(pe + kAddressOfEntryPoint);
  f.imageBase = file.u32or0(pe + kImageBase);
  f.sectionAlignment = file.u32or0(pe + kSectionAlignment);
  f.fileAlignment = file.u32or0(pe + kFileAlignment);
  f.directoryCount = file.u32or0(pe + kNumberOfRvaAndSizes);
  f.sectionCount = file.u16or0(pe + kNumberOfSections);
  f.fileCharacteristics = file.u16or0(pe + kFileCharacteristics);
  f.symbolTablePointer = file.u32or0(pe + kPointerToSymbolTable);
  f.sizeOfImage = file.u32or0(pe + kSizeOfImage);
  for (uint32_t i = 0; i < THeaderFields::kDirectorySlots; ++i) {
    const uint64_t at = pe + kDataDirectories + 8ull * i;
    TDataDirectory& d = f.directories[i];
    d.inFile = file.u32(at, d.rva) && file.u32(at + 4, d.size);
  }
  // The one reading of the section table: it starts behind the directories
  // the header counts (not where SizeOfOptionalHeader would put it).
  const uint64_t table = f.sectionTable = pe + kDataDirectories + 8ull * f.directoryCount;
  // Checked against the table's start, independent of the section count.
  f.firstHeaderWhole = file.has(table, kSectionHeaderSize);
  f.firstVirtualAddress = file.u32or0(table + kSectionVirtualAddress);
  f.firstRawPointer = file.u32or0(table + kSectionRawPointer);
  for (uint32_t i = 0; i < f.sectionCount; ++i) {
    const uint64_t at = table + uint64_t(i) * kSectionHeaderSize;
    // Stops at the first header that starts outside the file; a header cut by the file's end is
    // still kept, with bytesInFile below 40.
    if (at >= file.size()) break;
    TSectionHeader h;
    h.headerOffset = uint32_t(at);
    // With a 0x1F0-byte file and a header at 0x1D8, only 0x18 of its 40 bytes are counted.
    h.bytesInFile = uint32_t(std::min<uint64_t>(kSectionHeaderSize, file.size() - at));
    TSection& s = h.section;
    // At most 8 bytes are copied into the 9-byte name, so the last byte stays 0 and the name ends
    // there.
    std::memcpy(s.name, file.data() + at, std::min<uint32_t>(8, h.bytesInFile));
    s.virtualSize = file.u32or0(at + kSectionVirtualSize);
    s.virtualAddress = file.u32or0(at + kSectionVirtualAddress);
    s.rawSize = file.u32or0(at + kSectionRawSize);
    s.rawPointer = file.u32or0(at + kSectionRawPointer);
    s.characteristics = file.u32or0(at + kSectionCharacteristics);
    f.sections.push_back(h);
  }
}

void TImageInfo::parseDos(const ByteReader& file) {
  // e_cparhdr counts 16-byte paragraphs: 4 gives a 64-byte header.
  dosHeaderSize = uint32_t(file.u16or0(kECparhdr)) * 16;
  dosCS = file.u16or0(kECs);
  // Entry = header size + CS*16 + IP: header 64, CS 0, IP 0x10 gives offset 0x50.
  uint64_t entry = uint64_t(dosHeaderSize) + uint64_t(dosCS) * 16 + file.u16or0(kEIp);
  if (dosHeaderSize < fileSize && entry < fileSize) {
    isMZ = 1;
    dosEntryOffset = entryOffset = uint32_t(entry);
    entryAddress = uint32_t(entry) - dosHeaderSize;
    // The image base wraps below zero so that offset + imageBase is the address: 0x50 + (0 - 64)
    // gives 0x10.
    imageBase = 0u - dosHeaderSize;
  }
}

// The model's sections: the whole headers among the first `count`, up to
// the first that is not.
void TImageInfo::keepSections(uint32_t count) {
  // Keeping stops at the first header not wholly in the file; later counted headers are dropped.
  for (uint32_t i = 0; i < count && i < fields.sections.size() && fields.sections[i].whole(); ++i) {
    const TSection& s = fields.sections[i].section;
    minRawPointer = std::min(minRawPointer, s.rawPointer);
    minVirtualAddress = std::min(minVirtualAddress, s.virtualAddress);
    imageEnd = std::max(imageEnd, clampTo32(uint64_t(s.virtualAddress) + s.virtualSize));
    sections.push_back(s);
  }
  sectionCount = uint8_t(sections.size());
}

void TImageInfo::parsePe(const ByteReader& file, uint32_t pe) {
  // Only the low byte of the count is used, so a count of 0x105 keeps at most 5 sections, which
  // also fits the 8-bit sectionCount.
  keepSections(fields.sectionCount & 0xFF);
  isPE = 1;
  peOffset = pe;
  imageBase = fields.imageBase;

  const uint32_t entryRva = fields.entryPointRva;
  uint32_t off = rvaToOffset(entryRva, true);
  // kNone is never below a 32-bit fileSize, so this test also rejects an unmapped entry.
  if (off < fileSize) {
    entryOffset = off;
    entryAddress = entryRva + imageBase;
  }

  if (const TDataDirectory* d = directory(kExportDir)) {
    off = rvaToOffset(d->rva, false);
    // 40 bytes is the export directory's size and 20 one import descriptor's; each must fit in the
    // file before its flag is set.
    if (off != kNone && uint64_t(off) + 40 <= fileSize) hasExports = 1;
  }
  if (const TDataDirectory* d = directory(kImportDir)) {
    off = rvaToOffset(d->rva, false);
    if (off != kNone && uint64_t(off) + 20 <= fileSize) {
      hasImports = 1;
      importDirOffset = off;
      // The holding section always exists: rvaToOffset only answers offsets inside one.
      const TSection* s = sectionByOffset(off);
      importSectionEnd = s ? clampTo32(uint64_t(s->rawPointer) + s->rawSize) : fileSize;
    }
  }
  if (const TDataDirectory* d = directory(kResourceDir)) {
    off = rvaToOffset(d->rva, false);
    if (off != kNone && uint64_t(off) + 0x15 < fileSize) readResourceRoot(file, off);
  }
  if (const TDataDirectory* d = directory(kRelocDir)) {
    off = rvaToOffset(d->rva, false);
    // Recorded only when the whole relocation block lies in the file.
    if (off != kNone && uint64_t(off) + d->size <= fileSize)
      relocations = std::make_unique<TRelocationTable>(off, d->size);
  }
  if (const TDataDirectory* d = directory(kTlsDir)) {
    off = rvaToOffset(d->rva, false);
    if (off != kNone && uint64_t(off) + 16 < fileSize) readTlsCallbacks(file, off);
  }
}

void TImageInfo::readResourceRoot(const ByteReader& file, uint32_t off) {
  // The resource directory's named and ID entry counts, at 12 and 14, are added together.
  uint32_t entries = uint32_t(file.u16or0(uint64_t(off) + 12)) + file.u16or0(uint64_t(off) + 14);
  for (uint32_t i = 0; i < entries; ++i) {
    uint64_t entry = uint64_t(off) + 16 + 8ull * i;
    // Entries are 8 bytes each; the walk stops at the first one whose last byte falls outside the
    // file.
    if (entry + 7 >= fileSize) break;
    uint32_t id = file.u32or0(entry);
    // The high bit is masked off; an entry whose target lands past the file's end is skipped and
    // sets no flag.
    uint64_t data = uint64_t(file.u32or0(entry + 4) & 0x7FFFFFFF) + off + 0x19;
    if (data >= fileSize) continue;
    if (id == 4) hasResourceMenus = 1;
    if (id == 6) hasResourceStrings = 1;
  }
}

void TImageInfo::readTlsCallbacks(const ByteReader& file, uint32_t off) {
  // The TLS directory holds the callback array as a memory address; subtracting the image base
  // gives the RVA to map.
  uint32_t arr = rvaToOffset(file.u32or0(uint64_t(off) + 0x0C) - imageBase, true);
  if (arr == kNone || uint64_t(arr) + 4 >= fileSize) return;
  uint32_t count = 0;
  // The count ends at the first zero pointer or where the next pointer would leave the file.
  while (uint64_t(arr) + 4ull * count + 4 < fileSize && file.u32or0(uint64_t(arr) + 4ull * count) != 0)
    ++count;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t callback = file.u32or0(uint64_t(arr) + 4ull * i);
    tlsCallbackOffsets.push_back(rvaToOffset(callback - imageBase, true));
    // Each slot recorded is the file offset just past that callback's pointer.
    tlsCallbackSlots.push_back(arr + 4 * i + 4);
  }
  tlsCallbackCount = count;
}

const TDataDirectory* TImageInfo::directory(uint32_t index) const {
  // The directory must be both counted by the header and among the 16 slots read.
  if (index >= fields.directoryCount || index >= THeaderFields::kDirectorySlots) return nullptr;
  const TDataDirectory& d = fields.directories[index];
  return d.inFile ? &d : nullptr;
}

const TSection* TImageInfo::getSection(uint32_t index) const {
  return index < sections.size() ? &sections[index] : nullptr;
}

const TSection* TImageInfo::sectionByRva(uint32_t rva) const {
  // The first section in table order wins. Ends are computed in 64 bits, so a section near 4 GiB
  // does not wrap.
  for (const TSection& s : sections)
    if (s.virtualAddress <= rva && rva < uint64_t(s.virtualAddress) + s.virtualSize) return &s;
  return nullptr;
}

const TSection* TImageInfo::sectionByOffset(uint32_t offset) const {
  for (const TSection& s : sections)
    if (s.rawPointer <= offset && offset < uint64_t(s.rawPointer) + s.rawSize) return &s;
  return nullptr;
}

uint32_t TImageInfo::rvaToOffset(uint32_t rva, bool allowHeader) const {
  if (const TSection* s = sectionByRva(rva)) {
    // An RVA inside a section with no raw data has no file offset.
    if (s->rawSize == 0) return kNone;
    // VA 0x1000, raw pointer 0x400, RVA 0x1234 gives 0x634. An RVA in the virtual tail past the
    // raw data fails the checks below.
    uint64_t off = uint64_t(rva - s->virtualAddress) + s->rawPointer;
    if (off < fileSize && s->rawPointer <= off && off < uint64_t(s->rawPointer) + s->rawSize)
      return uint32_t(off);
    return kNone;
  }
  // With sections starting at VA 0x1000 and raw 0x400, RVA 0x3FF maps to itself and 0x400 does
  // not.
  if (allowHeader && rva < minVirtualAddress && rva < minRawPointer && rva < fileSize) return rva;
  return kNone;
}

uint32_t TImageInfo::offsetToRva(uint32_t offset) const {
  if (const TSection* s = sectionByOffset(offset)) return offset - s->rawPointer + s->virtualAddress;
  if (offset < minRawPointer && offset < minVirtualAddress && offset < fileSize) return offset;
  return kNone;
}

uint32_t TImageInfo::offsetToAddress(uint32_t offset) const {
  uint32_t rva = offsetToRva(offset);
  // A DOS image has no sections, so its offsets map to themselves and the wrapped image base turns
  // them into addresses.
  return rva == kNone ? kNone : rva + imageBase;
}

int32_t TImageInfo::tlsCallbackIndex(uint32_t offset) const {
  for (uint32_t i = 0; i < tlsCallbackCount; ++i)
    if (tlsCallbackOffsets[i] == offset) return int32_t(i);
  return -1;
}

uint32_t TImageInfo::memoryAddressOf(uint32_t offset) const {
  if (fileSize < 512 || uint64_t(fields.newHeader) + 119 >= fileSize) return 0;
  for (uint32_t i = 0; i < fields.sectionCount; ++i) {
    // A counted header missing its fields up to the raw pointer ends the search with 0, even if
    // the offset lies elsewhere.
    if (i >= fields.sections.size() || !fields.sections[i].addressPart()) return 0;
    const TSection& h = fields.sections[i].section;
    if (h.rawPointer <= offset && offset < uint64_t(h.rawPointer) + h.rawSize)
      return h.virtualAddress + offset - h.rawPointer + fields.imageBase;
  }
  return fields.imageBase + offset;
}

uint32_t TImageInfo::displayAddress(uint32_t offset, bool memoryAddresses) const {
  if (!memoryAddresses) return offset;
  if (!fields.mzSignature) return offset + 0x200000;
  // The signed test rejects any e_lfanew of 0x80000000 or more.
  if (!fields.newHeaderRead || int32_t(fields.newHeader) < 0 || uint64_t(fields.newHeader) + 120 > fileSize ||
      !fields.peSignature)
    return offset;
  return memoryAddressOf(offset);
}

uint32_t TImageInfo::rawOffsetOfRva(uint32_t rva) const {
  if (fileSize < 512 || uint64_t(fields.newHeader) + kDataDirectories > fileSize || !fields.peSignature ||
      !fields.firstHeaderWhole)
    return kNone;
  // Only the first section header decides what counts as header space, not the minimum over all
  // sections.
  if (rva < fields.firstVirtualAddress && rva < fields.firstRawPointer) return rva;
  for (const TSectionHeader& header : fields.sections) {
    if (!header.whole()) break;
    const TSection& h = header.section;
    // The unsigned difference, taken only when VA ≤ rva, bounds the RVA by the raw size: VA 0x1000
    // with raw size 0x200 rejects RVA 0x1200.
    if (h.virtualAddress <= rva && rva - h.virtualAddress < h.rawSize) {
      // As the image model: an offset past 4 GiB maps nothing.
      const uint64_t offset = uint64_t(h.rawPointer) + (rva - h.virtualAddress);
      return offset < kNone ? uint32_t(offset) : kNone;
    }
  }
  return kNone;
}

}  // namespace ryx

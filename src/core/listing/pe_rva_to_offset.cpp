/*
 * Maps an RVA to a file offset by reading the PE headers straight from the image bytes. It reaches
 * the PE signature through e_lfanew, puts the section table after the data directories whose count
 * the optional header gives, and treats RVAs below the first section as header bytes that map to
 * themselves. Any other RVA is matched against the section headers in table order; the first
 * section whose raw data covers it wins.
 */
#include "core/listing/pe_rva_to_offset.h"

#include "core/image/image_info.h"
#include "core/image/pe_layout.h"
#include "core/util/byte_reader.h"

namespace ryx {
namespace {

constexpr uint32_t kMinImageSize = 512;

void setResults(uint32_t* outRva, uint32_t* outSize, uint32_t rva, uint32_t size) {
  if (outRva) *outRva = rva;
  if (outSize) *outSize = size;
}

}  // namespace

uint32_t peRvaToOffset(uint32_t rva, const uint8_t* image, uint32_t size, uint32_t* outSectionRva,
                       uint32_t* outSectionSize) {
  if (size < kMinImageSize) return kNone;
  ByteReader file(image, size);
  const uint64_t peAt = file.u32or0(pe::kELfanew);
  if (!file.has(peAt, pe::kDataDirectories) || !file.bytesEqual(peAt, "PE", 2)) return kNone;
  // The section table follows the data directories, 8 bytes each; 16 directories put it 128 bytes
  // past pe::kDataDirectories. The 64-bit sum keeps a huge directory count from wrapping around.
  const uint64_t table = peAt + pe::kDataDirectories + 8ull * file.u32or0(peAt + pe::kNumberOfRvaAndSizes);
  if (!file.has(table, pe::kSectionHeaderSize)) return kNone;

  // Offsets 12 and 20 of a section header hold VirtualAddress and PointerToRawData.
  const uint32_t firstVa = file.u32or0(table + 12), firstRaw = file.u32or0(table + 20);
  // With a first section at VA 0x1000 and raw pointer 0x400, RVA 0x300 returns 0x300, while RVA
  // 0x600 goes on to the section scan.
  if (rva < firstVa && rva < firstRaw) {
    setResults(outSectionRva, outSectionSize, file.u32or0(peAt + pe::kImageBase), firstRaw);
    return rva;
  }
  const uint32_t count = file.u16or0(peAt + pe::kNumberOfSections);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t header = table + i * pe::kSectionHeaderSize;
    // A header that would run past the file's end stops the scan, and the result is kNone.
    if (!file.has(header, pe::kSectionHeaderSize)) break;
    const uint32_t va = file.u32or0(header + 12), rawSize = file.u32or0(header + 16);
    // Coverage uses SizeOfRawData, so bytes beyond a section's raw data map to nothing. The
    // difference rva - va is only formed once va <= rva holds, so it cannot wrap.
    if (va <= rva && rva - va < rawSize) {
      setResults(outSectionRva, outSectionSize, va, rawSize);
      // As the image model: an offset past 4 GiB maps nothing.
      const uint64_t offset = uint64_t(file.u32or0(header + 20)) + (rva - va);
      return offset < kNone ? uint32_t(offset) : kNone;
    }
  }
  return kNone;
}

}  // namespace ryx

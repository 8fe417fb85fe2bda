#include "core/listing/pe_rva_to_offset.h"

#include "core/image/image_info.h"
#include "core/util/byte_reader.h"

namespace ryx {
namespace {

constexpr uint32_t kMinImageSize = 512;
constexpr uint64_t kLfanew = 0x3C;
constexpr uint64_t kSectionCount = 6;
constexpr uint64_t kImageBaseField = 0x34;
constexpr uint64_t kRvaAndSizesCount = 0x74;
constexpr uint64_t kDirectories = 0x78;
constexpr uint64_t kSectionHeaderSize = 40;

void setResults(uint32_t* outRva, uint32_t* outSize, uint32_t rva, uint32_t size) {
  if (outRva) *outRva = rva;
  if (outSize) *outSize = size;
}

}  // namespace

uint32_t peRvaToOffset(uint32_t rva, const uint8_t* image, uint32_t size, uint32_t* outSectionRva,
                       uint32_t* outSectionSize) {
  if (size < kMinImageSize) return kNone;
  ByteReader file(image, size);
  const uint64_t pe = file.u32or0(kLfanew);
  if (!file.has(pe, kDirectories) || !file.bytesEqual(pe, "PE", 2)) return kNone;
  const uint64_t table = pe + kDirectories + 8ull * file.u32or0(pe + kRvaAndSizesCount);
  if (!file.has(table, kSectionHeaderSize)) return kNone;

  const uint32_t firstVa = file.u32or0(table + 12), firstRaw = file.u32or0(table + 20);
  if (rva < firstVa && rva < firstRaw) {
    setResults(outSectionRva, outSectionSize, file.u32or0(pe + kImageBaseField), firstRaw);
    return rva;
  }
  const uint32_t count = file.u16or0(pe + kSectionCount);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t header = table + i * kSectionHeaderSize;
    if (!file.has(header, kSectionHeaderSize)) break;
    const uint32_t va = file.u32or0(header + 12), rawSize = file.u32or0(header + 16);
    if (va <= rva && rva - va < rawSize) {
      setResults(outSectionRva, outSectionSize, va, rawSize);
      return file.u32or0(header + 20) + (rva - va);
    }
  }
  return kNone;
}

}  // namespace ryx

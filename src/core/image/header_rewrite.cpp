/*
 * Copies the start of a PE file's bytes and patches 32-bit little-endian fields in that copy,
 * never in the file. Each setter finds its field from the header fields given at construction and
 * hands the write to put, which drops any write that would leave the copy. Only a reference to
 * those fields is kept, so they must outlive the rewriter.
 */
#include "core/image/header_rewrite.h"

#include <algorithm>

#include "core/image/pe_layout.h"

namespace ryx {

using namespace pe;

THeaderRewrite::THeaderRewrite(const uint8_t* image, uint32_t size, const THeaderFields& fields)
    : fields_(fields) {
  // Copies min(sectionTableEnd, size) bytes; with a null image the copy stays empty and every
  // later write is dropped.
  if (image) bytes_.assign(image, image + std::min<uint64_t>(fields.sectionTableEnd(), size));
}

void THeaderRewrite::put(uint64_t at, const void* value, uint32_t length) {
  // The check is written as length > size - at so the sum cannot overflow: with a 0x400-byte copy,
  // at 0x3FE and length 4 give 4 > 2, and the whole write is skipped, not cut short.
  if (at > bytes_.size() || length > bytes_.size() - at) return;
  std::copy_n(static_cast<const uint8_t*>(value), length, bytes_.begin() + at);
}

void THeaderRewrite::putU32(uint64_t at, uint32_t value) {
  const uint8_t le[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  put(at, le, 4);
}

void THeaderRewrite::setSymbolTablePointer(uint32_t position) {
  putU32(uint64_t(fields_.newHeader) + kPointerToSymbolTable, position);
}

void THeaderRewrite::setDirectoryPosition(uint32_t index, uint32_t position) {
  // Each directory entry is 8 bytes, so index 4 lands 32 bytes into the directories.
  putU32(uint64_t(fields_.newHeader) + kDataDirectories + 8ull * index, position);
}

void THeaderRewrite::setSectionRawData(uint32_t index, uint32_t rawSize, uint32_t rawPointer) {
  const uint64_t header = fields_.sectionTable + uint64_t(index) * kSectionHeaderSize;
  putU32(header + kSectionRawSize, rawSize);
  putU32(header + kSectionRawPointer, rawPointer);
}

void THeaderRewrite::clearSectionRelocations(uint32_t index) {
  const uint8_t zeros[kSectionRelocationsSize] = {};
  put(fields_.sectionTable + uint64_t(index) * kSectionHeaderSize + kSectionRelocations, zeros, sizeof zeros);
}

}  // namespace ryx

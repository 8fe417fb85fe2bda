/*
 * Wraps a file image for the scan and reads its PE headers through ByteReader. The constructor
 * finds the PE header from the offset at 0x3C and, when the headers fit, records the image base
 * and section headers; the queries read the data directory and translate offsets and addresses
 * through the listing helpers.
 */
#include "core/analysis/scan_image.h"

#include "core/image/image_info.h"
#include "core/listing/pe_rva_to_offset.h"
#include "core/util/byte_reader.h"

namespace ryx {

TScanImage::TScanImage(const uint8_t* bytes, uint32_t size, bool isPE) : bytes_(bytes), size_(size), isPE_(isPE) {
  if (!isPE) return;
  ByteReader file(bytes, size);
  pe_ = file.u32or0(0x3C);
  headersFit_ = file.has(pe_, 0x8C);
  if (!headersFit_) return;
  imageBase_ = file.u32or0(uint64_t(pe_) + 0x34);
  // The section table is taken to start right after the data directory, whose entry count is read
  // at 0x74.
  uint64_t table = uint64_t(pe_) + 0x78 + 8ull * file.u32or0(uint64_t(pe_) + 0x74);
  uint32_t count = file.u16or0(uint64_t(pe_) + 6);
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t h = table + 40ull * i;
    // A header running past the file ends the list; the sections before it stay.
    if (!file.has(h, 40)) break;
    // The PE section header's VirtualAddress, PointerToRawData, SizeOfRawData and Characteristics
    // fields.
    sections_.push_back({file.u32or0(h + 12), file.u32or0(h + 20), file.u32or0(h + 16), file.u32or0(h + 36)});
  }
}

uint32_t TScanImage::u32(uint64_t at) const { return ByteReader(bytes_, size_).u32or0(at); }
uint16_t TScanImage::u16(uint64_t at) const { return ByteReader(bytes_, size_).u16or0(at); }

uint32_t TScanImage::directoryRva(uint32_t index) const {
  if (!headersFit_ || index >= u32(uint64_t(pe_) + 0x74)) return 0;
  return u32(uint64_t(pe_) + 0x78 + 8ull * index);
}

uint32_t TScanImage::rvaToOffset(uint32_t rva) const {
  uint32_t off = peRvaToOffset(rva, bytes_, size_);
  return off < size_ ? off : kNone;
}

uint32_t TScanImage::displayAddressOf(uint32_t offset) const { return displayAddress(offset, bytes_, size_, isPE_); }

// Wraps to a signed value: offset 0x400 shown at 0x401000 gives -0x400C00.
int32_t TScanImage::addressDelta(uint32_t offset) const { return int32_t(offset - displayAddressOf(offset)); }

}  // namespace ryx

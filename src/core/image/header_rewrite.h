// A copy of a PE image's headers, from the file's start to the section
// table's end, with setters for the fields a save that moves raw data must
// rewrite. Where those fields sit is the header model's knowledge, so the
// saving code names them rather than their offsets.
#pragma once
#include <cstdint>
#include <vector>

#include "core/image/image_info.h"

namespace ryx {

class THeaderRewrite {
 public:
  // Copies as much of the headers as the image's `size` bytes hold.
  THeaderRewrite(const uint8_t* image, uint32_t size, const THeaderFields& fields);

  // The COFF symbol table's file position.
  void setSymbolTablePointer(uint32_t position);
  // The first word of a data directory entry (its RVA, or the file position
  // for the certificate table).
  void setDirectoryPosition(uint32_t index, uint32_t position);
  // A section header's raw size and pointer.
  void setSectionRawData(uint32_t index, uint32_t rawSize, uint32_t rawPointer);
  // A section header's relocation and line-number pointers and counts, which
  // images do not use.
  void clearSectionRelocations(uint32_t index);

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void put(uint64_t at, const void* value, uint32_t length);
  void putU32(uint64_t at, uint32_t value);

  std::vector<uint8_t> bytes_;
  const THeaderFields& fields_;
};

}  // namespace ryx

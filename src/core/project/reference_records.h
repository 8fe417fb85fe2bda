// The import, string and menu reference records as project files keep them:
// little-endian, field by field.
//   import:          iatAddress, moduleNameOffset, nameOffset, u32 count,
//                    count x u32 offset
//   string and menu: id, textOffset, u32 count, count x {u32 offset, u8 kind}
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "core/analysis/ref_tables.h"

namespace ryx {

void writeImpRef(const TImpRef& record, std::vector<uint8_t>& out);
void writeIdRef(const TIdRef& record, std::vector<uint8_t>& out);

// A record read from the front of [data, data + size), and the bytes it took.
template <class Record>
struct TReadRecord {
  Record record;
  uint32_t size = 0;
};

// Nothing when the bytes cannot hold the record their count announces.
std::optional<TReadRecord<TImpRef>> readImpRef(const uint8_t* data, uint32_t size);
std::optional<TReadRecord<TIdRef>> readIdRef(const uint8_t* data, uint32_t size);

}  // namespace ryx

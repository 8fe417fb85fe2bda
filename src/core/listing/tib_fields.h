// Names of the thread information block fields that code reaches through fs.
#pragma once
#include <cstdint>

namespace ryx {

struct TibField {
  uint32_t offset;
  const char* name;
};

constexpr TibField kTibFields[] = {
    {0x00, ".pvExcept"},    {0x04, ".pvStackUserTop"}, {0x08, ".pvStackUserBase"},
    {0x14, ".pvArbitrary"}, {0x18, ".ptibSelf"},       {0x2C, ".pvTLSArray"},
};

// The field at `offset`, or "" for offsets without a name.
inline const char* tibFieldName(uint32_t offset) {
  for (const TibField& f : kTibFields)
    if (f.offset == offset) return f.name;
  return "";
}

}  // namespace ryx

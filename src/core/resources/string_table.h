// The strings of the string-table resources: block b holds the strings
// b*16-16 to b*16-1 as 16 counted UTF-16 strings (length 0: no string).
// Only the first language of each block is read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/resources/resource_tree.h"

namespace ryx {

struct TResourceString {
  uint32_t id = 0;
  uint32_t lengthOffset = 0;  // file offset of the length word; the text follows
  uint16_t length = 0;        // UTF-16 units
};

struct TStringTable {
  std::vector<TResourceString> strings;  // in directory order
  TResourceFault fault = TResourceFault::None;  // what ended the walk early
};

// Malformed blocks end the walk with what was read before.
TStringTable readStringTable(const TScanImage& image);

// The text of one string.
std::u16string stringText(const TScanImage& image, const TResourceString& s);

}  // namespace ryx

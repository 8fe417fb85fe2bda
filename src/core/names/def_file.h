// The lines of a module-definition file that name exports: the EXPORTS
// section's start ("LIBRARY" may stand before it on the same line) and its
// entry lines ("    MyFunc  @3  NONAME").
#pragma once
#include <cstdint>
#include <string_view>

namespace ryx {

struct TDefEntry {
  std::string_view name;
  uint32_t ordinal = 0;
};

// Empty lines and ";" comments, which are ignored everywhere.
bool isDefSkipped(std::string_view line);
bool isDefExportsStart(std::string_view line);
// False for lines of another shape than "NAME @ORDINAL": no name, no at
// sign, an ordinal that is not a decimal number ending at a blank or the
// line end, or one beyond 32 bits.
bool parseDefEntry(std::string_view line, TDefEntry& out);

}  // namespace ryx

// The lines of a linker map file that name addresses: the header of the
// public-symbol list ("Address  Publics by Value ...") and its entry lines
// ("0001:00001000       _main   00402000 f   main.obj").
#pragma once
#include <cstdint>
#include <string_view>

namespace ryx {

struct TMapEntry {
  uint32_t segment = 0;
  uint32_t offset = 0;
  uint32_t offsetDigits = 0;  // 8: a 32-bit address, 4: a 16-bit one, else none
  std::string_view name;      // may be empty
};

// The line that starts the public-symbol list.
bool isMapPublicsHeader(std::string_view line);
// False when the line is no entry line (four upper-case hex digits and a
// colon after the indent): the list ends there.
bool parseMapEntry(std::string_view line, TMapEntry& out);

}  // namespace ryx

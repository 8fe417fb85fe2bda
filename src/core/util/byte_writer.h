// Little-endian appends for the records a project file keeps.
#pragma once
#include <cstdint>
#include <vector>

namespace ryx {

inline void appendU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace ryx

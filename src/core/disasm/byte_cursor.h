// The decoder's only way to read instruction bytes. Callers hand it a
// position inside a buffer that carries at least 16 readable bytes past the
// last byte of interest (the file block's zero padding); the longest
// instruction tail after its prefixes is 11 bytes, so no read leaves that slack.
#pragma once
#include <cstdint>

namespace ryx::disasm {

struct ByteCursor {
  const uint8_t* p;

  uint8_t u8() { return *p++; }
  int32_t s8() { return int8_t(*p++); }
  uint16_t u16() {
    uint16_t v = uint16_t(p[0] | p[1] << 8);
    p += 2;
    return v;
  }
  int32_t s16() { return int16_t(u16()); }
  uint32_t u32() {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += 4;
    return v;
  }
};

}  // namespace ryx::disasm

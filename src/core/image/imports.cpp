/*
 * Formats an ordinal import entry's low 16 bits as its display name.
 */
#include "core/image/imports.h"

#include <cstdio>

namespace ryx {

std::string ordinalName(uint32_t ordinal) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "ORD: %.4X", ordinal & 0xFFFF);
  return buf;
}

}  // namespace ryx

// Numbers on the command line: hexadecimal with "0x", or decimal; the whole
// text, within 32 bits.
#pragma once
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace ryx::cli {

inline bool parseNumber(const std::string& text, uint32_t& out) {
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = text.c_str() + (hex ? 2 : 0);
  if (!*digits || !std::isxdigit(static_cast<unsigned char>(*digits))) return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(digits, &end, hex ? 16 : 10);
  if (errno || *end || v > 0xFFFFFFFFull) return false;
  out = uint32_t(v);
  return true;
}

}  // namespace ryx::cli

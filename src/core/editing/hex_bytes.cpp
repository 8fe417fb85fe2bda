/*
 * Digits pair up in order whatever blanks lie between them, so "B 8" and "B8" give one byte; the
 * loop stops at any other character, and the final check then rejects the whole text.
 */
#include "core/editing/hex_bytes.h"

#include "core/util/hex_digits.h"

namespace ryx {

bool parseHexBytes(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  int high = -1;  // the pair's first digit, while waiting for the second
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    int v = hexDigitValue(c);
    if (v < 0) break;
    if (high < 0) {
      high = v;
      continue;
    }
    out.push_back(uint8_t(high << 4 | v));
    high = -1;
  }
  bool ok = high < 0 && !out.empty() && text.find_first_not_of(" \t0123456789abcdefABCDEF") == std::string::npos;
  if (!ok) out.clear();
  return ok;
}

}  // namespace ryx

#include "core/editing/hex_bytes.h"

namespace ryx {
namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool parseHexBytes(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  int high = -1;  // the pair's first digit, while waiting for the second
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    int v = digitValue(c);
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

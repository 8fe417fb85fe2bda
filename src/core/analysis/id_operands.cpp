#include "core/analysis/id_operands.h"

#include <algorithm>
#include <cstring>

namespace ryx {
namespace {

// The operand text is searched from the fourth character up to the 82nd.
constexpr size_t kFirst = 3;
constexpr size_t kLimit = 82;
constexpr char kRefMarker = '\x1F';
constexpr char kMemoryRef = '\x01';

bool separator(char c) { return c == ',' || c == ' '; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of n upper-case hex digits at p, or -1.
int64_t hexValue(const char* p, int n) {
  int64_t v = 0;
  for (int i = 0; i < n; ++i) {
    int d = hexDigit(p[i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

uint8_t useKind(const char* m) {
  static const char* const kArithmetic[] = {"ad", "di", "id", "im", "mu", "rc", "ro", "sa", "sh", "su"};
  static const char* const kLogical[] = {"an", "or", "te", "xo"};
  for (const char* p : kArithmetic)
    if (startsWith(m, p)) return kArithmeticUse;
  for (const char* p : kLogical)
    if (startsWith(m, p)) return kLogicalUse;
  return kPlainUse;
}

TIdOperands idOperands(const char* text) {
  TIdOperands out;
  if (startsWith(text, "cm") || text[0] == 'j') {
    out.skip = TIdOperands::kAlways;
    return out;
  }
  if (startsWith(text, "db")) out.skip = TIdOperands::kForMenus;
  out.kind = useKind(text);
  size_t length = strnlen(text, kLimit + 8);
  for (size_t i = kFirst; i < kLimit && i < length; ++i) {
    bool placed = separator(text[i - 1]) ||
                  (text[i - 2] == kRefMarker && text[i - 1] == kMemoryRef && separator(text[i - 3]));
    if (!placed) continue;
    if (i + 8 <= length) {
      int64_t v = hexValue(text + i, 8);
      if (v >= 0) out.values.push_back(uint32_t(v));
    }
    if (i + 2 <= length && (text[i + 2] == ' ' || text[i + 2] == 0)) {
      int64_t v = hexValue(text + i, 2);
      if (v >= 0 && v < 0x80) out.values.push_back(uint32_t(v));
    }
  }
  return out;
}

bool TIdOperands::matches(uint32_t id, bool menus) const {
  if (skip == kAlways || (menus && skip == kForMenus)) return false;
  return std::find(values.begin(), values.end(), id) != values.end();
}

}  // namespace ryx

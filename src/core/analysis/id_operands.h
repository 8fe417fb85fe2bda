// Which numbers of an instruction's plain text count as an identifier
// operand: an 8-digit number right after "," or a blank (or after a memory
// reference marker that follows one of them), or, for identifiers below 80h,
// a 2-digit number there that a blank or the end of the text follows.
#pragma once
#include <cstdint>
#include <vector>

#include "core/analysis/ref_tables.h"

namespace ryx {

struct TIdOperands {
  enum Skip : uint8_t { kNone, kAlways, kForMenus };
  Skip skip = kNone;        // "cm" and "j" mnemonics never count, "db" not for menus
  uint8_t kind = kPlainUse;
  std::vector<uint32_t> values;  // candidate identifiers (2-digit ones are below 80h)

  bool matches(uint32_t id, bool menus) const;
};

// The plain text as the decoder writes it (90 characters at most); keeps only
// the values `wanted` accepts.
template <class Wanted>
TIdOperands idOperands(const char* text, Wanted wanted);
TIdOperands idOperands(const char* text);

// The use kind by the mnemonic's first two letters.
uint8_t useKind(const char* mnemonic);

// Calls found(value) for each number placed as an identifier operand; false
// for texts whose mnemonic never counts ("cm", "j").
template <class Found>
bool forEachOperandValue(const char* text, Found found);

namespace detail {
inline bool separator(char c) { return c == ',' || c == ' '; }
// Upper-case hex digits by character; -1 for the rest.
struct HexDigits {
  int8_t value[256] = {};
  constexpr HexDigits() {
    for (int c = 0; c < 256; ++c)
      value[c] = int8_t(c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1);
  }
};
inline constexpr HexDigits kHexDigits;
inline int hexDigit(char c) { return kHexDigits.value[uint8_t(c)]; }
// The value of n upper-case hex digits at p (stopping at the text's end), or -1.
inline int64_t hexValue(const char* p, int n) {
  int64_t v = 0;
  for (int i = 0; i < n; ++i) {
    int d = hexDigit(p[i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}
}  // namespace detail

template <class Found>
bool forEachOperandValue(const char* text, Found found) {
  // The operand text is searched from the fourth character up to the 82nd.
  constexpr size_t kFirst = 3, kLimit = 82;
  constexpr char kRefMarker = '\x1F', kMemoryRef = '\x01';
  if (text[0] == 'j' || (text[0] == 'c' && text[1] == 'm')) return false;
  if (!text[0] || !text[1] || !text[2]) return true;
  // Numbers begin with a hex digit after a separator or a marker, neither of
  // which is a hex digit: only the first digit of each run of digits can
  // begin one.
  for (size_t i = kFirst; i < kLimit && text[i];) {
    if (detail::hexDigit(text[i]) < 0) {
      ++i;
      continue;
    }
    bool placed = detail::separator(text[i - 1]) ||
                  (text[i - 2] == kRefMarker && text[i - 1] == kMemoryRef && detail::separator(text[i - 3]));
    if (placed) {
      int64_t v = detail::hexValue(text + i, 8);
      if (v >= 0) found(uint32_t(v));
      if (text[i + 1] && (text[i + 2] == ' ' || text[i + 2] == 0)) {
        v = detail::hexValue(text + i, 2);
        if (v >= 0 && v < 0x80) found(uint32_t(v));
      }
    }
    do ++i;
    while (detail::hexDigit(text[i]) >= 0);
  }
  return true;
}

template <class Wanted>
TIdOperands idOperands(const char* text, Wanted wanted) {
  TIdOperands out;
  if (!forEachOperandValue(text, [&](uint32_t v) { if (wanted(v)) out.values.push_back(v); })) {
    out.skip = TIdOperands::kAlways;
    return out;
  }
  if (out.values.empty()) return out;
  if (text[0] == 'd' && text[1] == 'b') out.skip = TIdOperands::kForMenus;
  out.kind = useKind(text);
  return out;
}

inline TIdOperands idOperands(const char* text) {
  return idOperands(text, [](uint32_t) { return true; });
}

}  // namespace ryx

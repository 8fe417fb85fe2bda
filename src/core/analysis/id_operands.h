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

// The plain text as the decoder writes it (90 characters at most).
TIdOperands idOperands(const char* text);

// The use kind by the mnemonic's first two letters.
uint8_t useKind(const char* mnemonic);

}  // namespace ryx

// Typing over the file at the editing cursor: on the characters every key
// but Backspace and Tab becomes the byte; on the hex digits a digit replaces
// the high half of the byte and then its low half, after which the cursor
// goes on to the next byte. The caller writes the byte and, once written,
// moves the cursor where `next` says.
#pragma once
#include <cstdint>

#include "core/document/view_state.h"

namespace ryx {

struct TTypedByte {
  bool write = false;  // false: the key changes nothing
  uint32_t offset = 0;
  uint8_t value = 0;
  uint32_t nextOffset = 0;
  uint32_t nextLowNibble = 0;
};

// `current` is the byte under the cursor.
TTypedByte typedByte(const TViewState& v, uint8_t character, uint8_t current);

}  // namespace ryx

// Appends instruction text to the caller's buffer without ever overflowing
// it: whatever does not fit is cut, and the buffer always ends in a zero.
// Reference numbers get their two-byte marker in front (markup_codes.h).
#pragma once
#include <cstdint>
#include <cstring>

#include "core/listing/markup_codes.h"
#include "core/util/hex_digits.h"

namespace ryx::disasm {

class TextOut {
 public:
  // Appends after the text the buffer already holds; capacity includes the zero.
  TextOut(char* buffer, uint32_t capacity) : buf_(buffer), limit_(capacity - 1) {
    len_ = uint32_t(strnlen(buffer, limit_));
    start_ = len_;
  }

  void put(char c) {
    if (len_ < limit_) buf_[len_++] = c;
  }
  // Local copies of the position: stores through a char pointer may alias it.
  void put(const char* s) {
    uint32_t len = len_;
    while (*s && len < limit_) buf_[len++] = *s++;
    len_ = len;
  }

  // "%.NX": at least `digits` upper-case hex digits.
  void hex(uint32_t value, int digits) {
    char d[8];
    const int n = formatHex(value, digits, d);
    uint32_t len = len_;
    for (int i = 0; i < n && len < limit_; ++i) buf_[len++] = d[i];
    len_ = len;
  }

  // A number the listing may turn into a reference: the marker, the segment
  // letter of a 16-bit offset (0: none), the digits.
  void reference(uint8_t kind, char letter, uint32_t value, int digits) {
    put(kReferenceMarker);
    put(char(kind));
    if (letter) put(letter);
    hex(value, digits);
  }
  // "selector:offset" of a far call or jump.
  void farReference(uint8_t kind, uint32_t selector, uint32_t offset, int offsetDigits) {
    put(kReferenceMarker);
    put(char(kind));
    hex(selector, 4);
    put(':');
    hex(offset, offsetDigits);
  }
  // Operand symbolisation, with its own markers and colour switches.
  void annotation(const char* note) { put(note); }

  // Characters this call has appended so far.
  uint32_t written() const { return len_ - start_; }
  bool full() const { return len_ >= limit_; }

  void terminate() { buf_[len_] = 0; }

 private:
  char* buf_;
  uint32_t limit_;
  uint32_t len_;
  uint32_t start_;
};

}  // namespace ryx::disasm

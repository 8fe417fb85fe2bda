// Writes one listing line into a fixed buffer. Nothing is ever written past
// the buffer: the first piece that does not fit cuts the line there, and all
// later pieces are dropped too, so a cut line never resumes with text that
// happens to be shorter. Colour switches go in whole or not at all, and take
// no visible column.
#pragma once
#include <cstdint>

#include "core/listing/markup_codes.h"
#include "core/util/hex_digits.h"

namespace ryx {

class LineWriter {
 public:
  // capacity counts the terminating zero and must be at least 1.
  LineWriter(char* buffer, uint32_t capacity) : buf_(buffer), limit_(capacity - 1) { buf_[0] = 0; }

  void put(char c) {
    if (!room(1)) return;
    buf_[len_++] = c;
    ++column_;
    buf_[len_] = 0;
  }
  void put(const char* s) {
    while (*s) put(*s++);
  }
  void blanksTo(uint32_t column) {
    while (column_ < column && !cut_) put(' ');
  }
  // "%.NX" (at least `digits` digits, up to 8).
  void hex(uint32_t value, int digits) {
    char d[8];
    const int n = formatHex(value, digits, d);
    for (int i = 0; i < n; ++i) put(d[i]);
  }
  void colour(uint8_t code) { pair(kColourSwitch, char(code)); }
  void marker(uint8_t kind) { pair(kReferenceMarker, char(kind)); }

  uint32_t length() const { return len_; }
  uint32_t remaining() const { return cut_ ? 0 : limit_ - len_; }
  uint32_t column() const { return column_; }  // visible characters so far
  bool cut() const { return cut_; }

 private:
  bool room(uint32_t n) {
    if (!cut_ && limit_ - len_ >= n) return true;
    cut_ = true;
    return false;
  }
  void pair(char a, char b) {
    if (!room(2)) return;
    buf_[len_++] = a;
    buf_[len_++] = b;
    buf_[len_] = 0;
  }

  char* buf_;
  uint32_t limit_;
  uint32_t len_ = 0;
  uint32_t column_ = 0;
  bool cut_ = false;
};

}  // namespace ryx

// Writes one listing line into a fixed buffer. Nothing is ever written past
// the buffer: the first piece that does not fit cuts the line there, and all
// later pieces are dropped too, so a cut line never resumes with text that
// happens to be shorter. Colour switches go in whole or not at all, and take
// no visible column. A plain writer leaves the switches and markers out but
// still counts their bytes, so its lines are cut exactly where the marked-up
// ones are.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/disasm/markup_codes.h"
#include "core/util/hex_digits.h"

namespace ryx {

class LineWriter {
 public:
  // capacity counts the terminating zero and must be at least 1.
  LineWriter(char* buffer, uint32_t capacity, bool plain = false)
      : buf_(buffer), limit_(capacity - 1), plain_(plain) {
    buf_[0] = 0;
  }

  void put(char c) {
    if (!room(1)) return;
    ++len_;
    buf_[out_++] = c;
    ++column_;
    buf_[out_] = 0;
  }
  void put(const char* s) { put(s, uint32_t(std::strlen(s))); }
  // n characters, as many as fit.
  void put(const char* s, uint32_t n) {
    n = fitting(n);
    std::memcpy(buf_ + out_, s, n);
    advance(n);
  }
  void blanksTo(uint32_t column) {
    if (column_ >= column) return;
    const uint32_t n = fitting(column - column_);
    std::memset(buf_ + out_, ' ', n);
    advance(n);
  }
  // "%.NX" (at least `digits` digits, up to 8).
  void hex(uint32_t value, int digits) {
    char d[8];
    put(d, uint32_t(formatHex(value, digits, d)));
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
  // How many of n characters fit; cuts the line when not all do.
  uint32_t fitting(uint32_t n) {
    if (cut_) return 0;
    const uint32_t fits = limit_ - len_;
    if (n <= fits) return n;
    cut_ = true;
    return fits;
  }
  void advance(uint32_t n) {
    len_ += n;
    out_ += n;
    column_ += n;
    buf_[out_] = 0;
  }
  void pair(char a, char b) {
    if (!room(2)) return;
    len_ += 2;
    if (plain_) return;
    buf_[out_++] = a;
    buf_[out_++] = b;
    buf_[out_] = 0;
  }

  char* buf_;
  uint32_t limit_;
  bool plain_;
  uint32_t len_ = 0;  // markup counted
  uint32_t out_ = 0;  // bytes written
  uint32_t column_ = 0;
  bool cut_ = false;
};

}  // namespace ryx

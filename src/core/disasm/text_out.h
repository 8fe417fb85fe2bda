// Appends instruction text to the caller's buffer without ever overflowing
// it: whatever does not fit is cut, and the buffer always ends in a zero.
// Numbers are formatted here by hand; printf would dominate decoding time.
#pragma once
#include <cstdint>
#include <cstring>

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
  void put(const char* s) {
    while (*s) put(*s++);
  }

  // "%.NX": at least `digits` upper-case hex digits.
  void hex(uint32_t value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    char tmp[8];
    int n = 0;
    do {
      tmp[n++] = kDigits[value & 15];
      value >>= 4;
    } while (value != 0 || n < digits);
    while (n) put(tmp[--n]);
  }

  // Characters this call has appended so far.
  uint32_t written() const { return len_ - start_; }

  // Drops everything this call appended.
  void rewind() { len_ = start_; }

  void terminate() { buf_[len_] = 0; }

 private:
  char* buf_;
  uint32_t limit_;
  uint32_t len_;
  uint32_t start_;
};

}  // namespace ryx::disasm

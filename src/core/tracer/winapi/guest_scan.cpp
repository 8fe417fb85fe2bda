/*
 * Runs scanf on the host over a UTF-16 input: TScanner walks the format once, matching literal
 * characters and white space, and for each conversion parses a number or text at the input cursor
 * and stores it little-endian through the next pointer argument. Both cursors only move forward;
 * %* conversions consume input but no argument. The scan stops at the first mismatch or failed or
 * unsupported conversion and returns the count stored so far.
 */
#include "core/tracer/winapi/guest_scan.h"

namespace ryx::winapi {
namespace {

bool isSpace(char16_t ch) { return ch == ' ' || (ch >= 9 && ch <= 13); }

// Digit value in bases up to 36; 99 for anything else, which fails every `< base` test.
int digitOf(char16_t ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z') return (ch | 0x20) - 'a' + 10;
  return 99;
}

class TScanner {
 public:
  TScanner(TApiCall& c, const std::u16string& input, uint32_t args) : c_(c), in_(input), args_(args) {}

  uint32_t run(const std::u16string& f, bool wide) {
    uint32_t stored = 0;
    bool converted = false;
    for (size_t i = 0; i < f.size(); ++i) {
      // White space in the format skips any amount of input white space, none included.
      if (isSpace(f[i])) {
        skipSpace();
        continue;
      }
      const bool percent = f[i] == '%' && i + 1 < f.size() && f[i + 1] == '%';
      // Ordinary characters and %% must match the input unit exactly, else the scan ends.
      if (f[i] != '%' || percent) {
        if (percent) ++i;
        if (at_ >= in_.size() || in_[at_] != f[i]) break;
        ++at_;
        continue;
      }
      const bool skip = i + 1 < f.size() && f[i + 1] == '*';
      if (skip) ++i;
      size_t width = 0;
      while (i + 1 < f.size() && f[i + 1] >= '0' && f[i + 1] <= '9') width = width * 10 + (f[++i] - '0');
      uint32_t size = 4;
      bool isShort = false, isLong = false;
      for (; i + 1 < f.size(); ++i) {
        const char16_t m = f[i + 1];
        // h gives 2 bytes and hh 1; l gives 4 and ll 8.
        if (m == 'h') size = size == 2 ? 1 : 2, isShort = true;
        else if (m == 'l' || m == 'w') size = size == 4 && isLong ? 8 : 4, isLong = true;
        else if (m == 'L' || m == 'j' || m == 'q') size = 8;
        else if (m == 'z' || m == 't') size = 4;
        else if (m == 'I' && f.compare(i + 2, 2, u"64") == 0) size = 8, i += 2;
        else if (m == 'I' && f.compare(i + 2, 2, u"32") == 0) size = 4, i += 2;
        else break;
      }
      if (++i >= f.size()) break;
      const char16_t conv = f[i];
      if (conv == 'n') {
        // %n stores the input units read so far and is not counted.
        if (!skip) store(next(), at_, size);
        continue;
      }
      if (conv != 'c' && conv != '[') skipSpace();
      // Input used up before a conversion: 0xFFFFFFFF, scanf's EOF, if nothing was converted yet,
      // else the count.
      if (at_ >= in_.size()) return converted || stored ? stored : 0xFFFFFFFF;
      converted = true;
      bool ok;
      if (conv == 's' || conv == 'S' || conv == 'c' || conv == 'C') {
        // %s and %c take the family's own characters unless h or l says
        // otherwise; %S and %C the other family's.
        const bool asWide = conv == 's' || conv == 'c' ? (wide ? !isShort : isLong) : !wide;
        ok = text(conv == 'c' || conv == 'C', width, skip, asWide);
      } else if (conv == 'd' || conv == 'i' || conv == 'u' || conv == 'x' || conv == 'X' || conv == 'o' || conv == 'p') {
        // %i takes base 0, so the text decides: 0x for 16, a leading 0 for 8, else 10.
        const int base = conv == 'x' || conv == 'X' || conv == 'p' ? 16 : conv == 'o' ? 8 : conv == 'i' ? 0 : 10;
        uint64_t value;
        ok = number(base, width ? width : SIZE_MAX, value);
        if (ok && !skip) store(next(), value, size);
      } else {
        break;  // floating point and sets are not read
      }
      if (!ok) break;
      if (!skip) ++stored;
    }
    return stored;
  }

 private:
  void skipSpace() {
    while (at_ < in_.size() && isSpace(in_[at_])) ++at_;
  }
  // args_ moves on first, then the dword just passed is read.
  uint32_t next() {
    args_ += 4;
    return c_.u32(args_ - 4);
  }
  void store(uint32_t to, uint64_t value, uint32_t size) {
    const uint8_t b[8] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24),
                          uint8_t(value >> 32), uint8_t(value >> 40), uint8_t(value >> 48), uint8_t(value >> 56)};
    c_.write(to, b, size);
  }

  bool number(int base, size_t width, uint64_t& value) {
    size_t n = 0;
    bool negative = false;
    // Width counts the sign and 0x prefix too. A minus negates in two's complement, so "-5" stored
    // in 4 bytes is 0xFFFFFFFB; success needs a digit after any prefix, so a lone sign or "0x"
    // fails.
    if (n < width && at_ < in_.size() && (in_[at_] == '-' || in_[at_] == '+')) negative = in_[at_++] == '-', ++n;
    if (base == 0 || base == 16) {
      if (n + 1 < width && at_ + 1 < in_.size() && in_[at_] == '0' && (in_[at_ + 1] | 0x20) == 'x') {
        at_ += 2, n += 2, base = 16;
      } else if (base == 0) {
        base = at_ < in_.size() && in_[at_] == '0' ? 8 : 10;
      }
    }
    const size_t first = at_;
    value = 0;
    while (n < width && at_ < in_.size() && digitOf(in_[at_]) < base) value = value * base + digitOf(in_[at_++]), ++n;
    if (negative) value = 0 - value;
    return at_ > first;
  }

  bool text(bool characters, size_t width, bool skip, bool asWide) {
    // %c takes exactly width units, 1 by default, white space included, with no terminator; %s
    // stops at white space and adds a zero.
    const size_t count = characters ? (width ? width : 1) : (width ? width : SIZE_MAX);
    const uint32_t to = skip ? 0 : next();
    size_t n = 0;
    for (; n < count && at_ < in_.size() && (characters || !isSpace(in_[at_])); ++n, ++at_)
      if (!skip) store(to + uint32_t(asWide ? 2 * n : n), in_[at_], asWide ? 2 : 1);
    if (!skip && !characters) store(to + uint32_t(asWide ? 2 * n : n), 0, asWide ? 2 : 1);
    return n > 0;
  }

  TApiCall& c_;
  const std::u16string& in_;
  uint32_t args_;
  size_t at_ = 0;
};

}  // namespace

uint32_t scanGuest(TApiCall& c, const std::u16string& input, const std::u16string& format, uint32_t args, bool wide) {
  return TScanner(c, input, args).run(format, wide);
}

}  // namespace ryx::winapi

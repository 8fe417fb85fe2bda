// The plain-text sink of instruction text (text_piece.h): appends it to the
// caller's buffer without ever overflowing it; whatever does not fit is cut,
// and the buffer always ends in a zero. Reference numbers get their two-byte
// marker in front, annotations their markers and colour switches
// (markup_codes.h).
#pragma once
#include <cstdint>
#include <cstring>

#include "core/disasm/fixed_name.h"
#include "core/disasm/markup_codes.h"
#include "core/disasm/symbol_source.h"
#include "core/disasm/text_piece.h"
#include "core/util/hex_digits.h"

namespace ryx::disasm {

// Bounded (the default) cuts whatever does not fit. Unbounded skips the
// check on every character: only for a caller that has made sure the whole
// text fits (plain instruction texts are short; see kPlainTextRoom).
template <bool Bounded>
class BasicTextOut {
 public:
  // Appends after the text the buffer already holds; capacity includes the zero.
  BasicTextOut(char* buffer, uint32_t capacity) : buf_(buffer), limit_(capacity - 1) {
    len_ = buffer[0] ? uint32_t(strnlen(buffer, limit_)) : 0;
    start_ = len_;
  }

  void put(char c) {
    if (!Bounded || len_ < limit_) buf_[len_++] = c;
  }
  // Local copies of the position: stores through a char pointer may alias it.
  void put(const char* s) {
    uint32_t len = len_;
    if (Bounded) {
      while (*s && len < limit_) buf_[len++] = *s++;
    } else {
      while (*s) buf_[len++] = *s++;
    }
    len_ = len;
  }

  // The first `count` characters of a fixed name (count <= its length).
  template <size_t N>
  void put(const TFixedName<N>& name, uint32_t count) {
    if (Bounded) {
      uint32_t len = len_;
      for (uint32_t i = 0; i < count && len < limit_; ++i) buf_[len++] = name.text[i];
      len_ = len;
    } else {  // the whole slot in one move; what lies past `count` is overwritten or past the end
      std::memcpy(buf_ + len_, name.text, N);
      len_ += count;
    }
  }
  template <size_t N>
  void put(const TFixedName<N>& name) {
    put(name, name.length);
  }

  // "%.NX": at least `digits` upper-case hex digits.
  void hex(uint32_t value, int digits) {
    const int n = hexDigitCount(value, digits);
    uint32_t len = len_;
    if (Bounded && limit_ - len < uint32_t(n)) {  // the leading digits that fit
      char d[8];
      formatHex(value, digits, d);
      for (int i = 0; i < n && len < limit_; ++i) buf_[len++] = d[i];
      len_ = len;
      return;
    }
    writeHexDigits(value, n, buf_ + len);
    len_ = len + uint32_t(n);
  }

  // The pieces of text_piece.h: their kinds make no difference here.
  void piece(TextPiece, char c) { put(c); }
  void piece(TextPiece, const char* s) { put(s); }
  template <size_t N>
  void piece(TextPiece, const TFixedName<N>& name, uint32_t count) {
    put(name, count);
  }
  template <size_t N>
  void piece(TextPiece, const TFixedName<N>& name) {
    put(name);
  }
  void number(uint32_t value, int digits) { hex(value, digits); }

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
  // Operand annotations, written with their markers and colour switches.
  class Notes final : public IAnnotationSink {
   public:
    explicit Notes(BasicTextOut& out) : out_(out) {}
    void text(const char* s, uint32_t length) override {
      for (uint32_t i = 0; i < length; ++i) out_.put(s[i]);
    }
    void colour(uint8_t code) override {
      out_.put(kColourSwitch);
      out_.put(char(code));
    }
    void reference(uint8_t kind, uint32_t value, int digits) override { out_.reference(kind, 0, value, digits); }

   private:
    BasicTextOut& out_;
  };
  Notes notes() { return Notes(*this); }

  // Characters this call has appended so far.
  uint32_t written() const { return len_ - start_; }
  bool full() const { return len_ >= limit_; }
  uint32_t room() const { return limit_ - len_; }

  void terminate() { buf_[len_] = 0; }

 private:
  char* buf_;
  uint32_t limit_;
  uint32_t len_;
  uint32_t start_;
};

using TextOut = BasicTextOut<true>;

// Room enough for any instruction's plain text (no annotations) with at most
// kPlainTextPrefixes lock and repeat texts before it: three operands of at
// most 40 characters, the mnemonic, its padding and the prefix texts, and
// the bytes past the end that a whole-slot copy of a fixed name may touch (32
// at most).
constexpr uint32_t kPlainTextPrefixes = 4;
constexpr uint32_t kPlainTextRoom = 256;

}  // namespace ryx::disasm

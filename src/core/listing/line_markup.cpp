#include "core/listing/line_markup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/disasm/decoder.h"
#include "core/disasm/instruction_text.h"
#include "core/image/image_info.h"
#include "core/listing/line_writer.h"
#include "core/listing/tib_fields.h"
#include "core/util/hex_digits.h"

namespace ryx {
namespace {

// A number of the line: up to 8 hex digits.
struct Number {
  uint32_t value = 0;
  uint32_t digits = 0;
};

// The leading `kept` of a number's `digits` hex digits.
uint32_t leadingDigits(uint32_t value, uint32_t digits, uint32_t kept) {
  return kept ? value >> 4 * (digits - kept) : 0;
}

uint32_t digitMask(uint32_t digits) { return digits >= 8 ? 0xFFFFFFFFu : (1u << 4 * digits) - 1; }

// The whole line as the decoder's text, made only for the rare message that
// shows it.
class RawLine {
 public:
  RawLine(TLinePosition at, uint32_t reach, const TLineSources& src, const TLineFormat& fmt)
      : at_(at), reach_(reach), src_(src), fmt_(fmt) {}
  const char* text() {
    TLinePosition at = at_;
    if (!Disassembly(at, reach_, src_, fmt_, text_, sizeof text_)) text_[0] = 0;
    return text_;
  }

 private:
  TLinePosition at_;
  uint32_t reach_;
  const TLineSources& src_;
  const TLineFormat& fmt_;
  char text_[kListingLineCapacity];
};

class Markup {
 public:
  // A listing line is never longer than kListingLineCapacity.
  Markup(uint32_t lineOffset, const TLineSources& src, const TLineFormat& fmt, const TLinePlace& place,
         THotSpotList& spots, char* out, uint32_t capacity)
      : w_(out, std::min(capacity, kListingLineCapacity), fmt.plainText), src_(src), fmt_(fmt), place_(place), spots_(spots), lineOffset_(lineOffset) {
    const TImageInfo* info = src.info;
    isPE_ = info && info->isPE;
    isMZ_ = info && info->isMZ;
    imageBase_ = isPE_ ? info->imageBase : 0;
    dosHeaderSize_ = isMZ_ ? info->dosHeaderSize : 0;
  }

  // A number handed over with its marker kind.
  void number(uint8_t kind, char letter, Number n) {
    if (!isMZ_ && !isPE_) return plain(n);
    switch (kind) {
      case kMarkMemory: memory(n); break;
      case kMarkCall:
      case kMarkJump: branch(kind, n); break;
      case kMarkSegment16: segmentOffset(letter, n); break;
      default:
        unknownKind(kind);
        plain(n);
        break;
    }
  }

  // "selector:offset" as far as it has room (`text`, `length` characters):
  // `offset` holds the offset's digits that had room. Only real-mode images
  // make it a reference.
  void farPointer(uint8_t kind, uint32_t selector, Number offset, const char* text, uint32_t length) {
    if (isPE_ || !isMZ_ || length < 5) return w_.put(text, length);
    const uint32_t target = selector * 16 + offset.value + dosHeaderSize_;
    if (!inFile(target)) return w_.put(text, length);
    HotSpot spot;
    spot.target = target;
    spot.origin = lineOffset_;
    spot.shown = selector << 16 | (offset.value & 0xFFFF);
    spot.kind = kind == kMarkFarCall ? kHotSpotFarCall : kHotSpotFarJump;
    spot.x = place_.x + place_.charWidth * int32_t(w_.column());
    spot.y = place_.y;
    spot.width = uint16_t(place_.charWidth * int32_t(length));
    w_.colour(kind == kMarkFarCall ? kColourCallRef : kColourJumpRef);
    w_.put(text, length);
    w_.colour(kColourText);
    if (!w_.cut()) spots_.add(spot);
  }

  void colour(uint8_t code) { w_.colour(code); }
  LineWriter& writer() { return w_; }

  // The note after a line that reads an fs offset in 32-bit code.
  void finish() {
    if (!tibField_) return;
    w_.put(' ');
    w_.colour(kColourUser1);
    w_.put("-> TIB");
    w_.put(tibField_);
  }

  void showsRawLine(RawLine* raw) { raw_ = raw; }
  bool cut() const { return w_.cut(); }
  void put(char c) { w_.put(c); }
  void put(const char* s, uint32_t n) { w_.put(s, n); }

 private:
  bool inFile(uint32_t target) const { return target < src_.fileSize; }

  void plain(Number n) {
    if (n.digits) w_.hex(n.value, int(n.digits));
  }

  // Colours the number and records its hot spot once the whole number fits.
  void colouredNumber(uint8_t colour, uint32_t value, uint32_t digits, HotSpot spot) {
    spot.x = place_.x + place_.charWidth * int32_t(w_.column());
    spot.y = place_.y;
    spot.width = uint16_t(place_.charWidth * int32_t(digits));
    w_.colour(colour);
    w_.hex(value & digitMask(digits), int(digits));
    w_.colour(kColourText);
    if (!w_.cut()) spots_.add(spot);
  }

  void memory(Number n) {
    uint32_t target = n.digits ? src_.info->rawOffsetOfRva(n.value - imageBase_) : kNone;
    if (!inFile(target)) return plain(n);
    HotSpot spot;
    spot.target = target;
    spot.origin = spot.shown = n.value;
    spot.kind = kHotSpotMemory;
    colouredNumber(kColourMemoryRef, n.value, 8, spot);
  }

  void branch(uint8_t kind, Number n) {
    if (!n.digits) return;
    uint32_t target = n.value, shown = n.value, digits = n.digits;
    if (fmt_.memoryAddresses && isPE_) {
      target = src_.info->rawOffsetOfRva(n.value - imageBase_);
      digits = 8;
    } else if (fmt_.memoryAddresses && src_.info) {
      shown = n.value - src_.info->dosAddressShift(true);
    }
    if (!inFile(target)) {
      w_.hex(shown & digitMask(digits), int(digits));
      return;
    }
    HotSpot spot;
    spot.target = target;
    spot.origin = lineOffset_;
    spot.shown = shown & digitMask(digits);
    spot.kind = kind == kMarkCall ? kHotSpotCall : kHotSpotJump;
    colouredNumber(kind == kMarkCall ? kColourCallRef : kColourJumpRef, shown, digits, spot);
  }

  // A segment letter and a 16-bit offset: real-mode memory in 16-bit code;
  // in 32-bit code only fs means something, a field of the TIB.
  void segmentOffset(char letter, Number n) {
    if (!fmt_.code16) {
      if (letter == 'f' && !tibField_) tibField_ = tibFieldName(n.value);
      return plain(n);
    }
    const uint32_t segment = src_.tracer ? src_.tracer->fixedSegment(letter) : 0;
    const uint32_t target = segment * 16 + n.value + dosHeaderSize_;
    if (!n.digits || !inFile(target)) return plain(n);
    HotSpot spot;
    spot.target = target;
    spot.origin = n.value;
    spot.kind = kHotSpotMemory;
    if (fmt_.memoryAddresses) {
      spot.shown = target;
      colouredNumber(kColourMemoryRef, target, 8, spot);
    } else {
      spot.shown = n.value;
      colouredNumber(kColourMemoryRef, n.value, 4, spot);
    }
  }

  // Only the decoder writes markers, and never this one: a program fault.
  void unknownKind(uint8_t kind) {
    char caption[32];
    std::snprintf(caption, sizeof caption, "ARGH! tag=%.2X", kind);
    reportLineFault(src_, {raw_ ? raw_->text() : "", caption});
  }

  LineWriter w_;
  const TLineSources& src_;
  const TLineFormat& fmt_;
  const TLinePlace& place_;
  THotSpotList& spots_;
  uint32_t lineOffset_;
  bool isPE_ = false, isMZ_ = false;
  uint32_t imageBase_ = 0, dosHeaderSize_ = 0;
  const char* tibField_ = nullptr;  // set by a 32-bit fs offset
  RawLine* raw_ = nullptr;
};

// The listing's sink of instruction text (text_piece.h): numbers go to the
// markup as numbers, annotations piece by piece. The line keeps the length
// the decoder's text would have had in the listing's buffer (`room`
// characters, markers counted): what would not have fit there is cut the
// same way, half numbers included.
class InstructionMarkup final : public IAnnotationSink {
 public:
  InstructionMarkup(Markup& m, uint32_t room) : m_(m), room_(room) {}

  void piece(TextPiece, char c) {
    if (!take(1)) return;
    m_.put(c);
  }
  void piece(TextPiece, const char* s) { put(s, uint32_t(std::strlen(s))); }
  template <size_t N>
  void piece(TextPiece, const disasm::TFixedName<N>& name, uint32_t count) {
    put(name.text, count);
  }
  template <size_t N>
  void piece(TextPiece, const disasm::TFixedName<N>& name) {
    put(name.text, name.length);
  }
  void number(uint32_t value, int digits) {
    char d[8];
    put(d, uint32_t(formatHex(value, digits, d)));
  }

  void reference(uint8_t kind, char letter, uint32_t value, int digits) {
    if (!take(2)) return stop();
    if (letter && !take(1)) return;  // a marker without its letter shows nothing
    const uint32_t n = uint32_t(hexDigitCount(value, digits));
    const uint32_t kept = keep(n);
    m_.number(kind, letter, Number{leadingDigits(value, n, kept), kept});
  }

  void farReference(uint8_t kind, uint32_t selector, uint32_t offset, int offsetDigits) {
    if (!take(2)) return stop();
    char text[16];
    const uint32_t selectorLength = uint32_t(hexDigitCount(selector, 4));
    writeHexDigits(selector, int(selectorLength), text);
    text[selectorLength] = ':';
    const uint32_t offsetLength = uint32_t(hexDigitCount(offset, offsetDigits));
    writeHexDigits(offset, int(offsetLength), text + selectorLength + 1);
    uint32_t length = keep(selectorLength + 1 + offsetLength);
    const uint32_t keptOffset = length > selectorLength + 1 ? length - selectorLength - 1 : 0;
    m_.farPointer(kind, selector, Number{leadingDigits(offset, offsetLength, keptOffset), keptOffset}, text, length);
  }

  // Annotations, piece by piece.
  IAnnotationSink& notes() { return *this; }
  void text(const char* s, uint32_t length) override { put(s, length); }
  void colour(uint8_t code) override {
    if (!take(2)) return stop();
    m_.colour(code);
  }
  void reference(uint8_t kind, uint32_t value, int digits) override { reference(kind, 0, value, digits); }

  uint32_t written() const { return written_; }
  bool full() const { return room_ == 0; }

 private:
  // As many of n characters as have room; once the line is cut nothing more
  // shows, so the room left then no longer matters.
  void put(const char* s, uint32_t n) {
    if (!n) return;
    if (m_.cut()) return stop();
    const uint32_t kept = std::min(n, room_);
    room_ -= kept;
    written_ += kept;
    m_.put(s, kept);
  }
  bool take(uint32_t n) {
    if (room_ < n || m_.cut()) {
      room_ = 0;
      return false;
    }
    room_ -= n;
    written_ += n;
    return true;
  }
  // How many of n characters have room, taking them.
  uint32_t keep(uint32_t n) {
    if (m_.cut()) return stop(), 0;
    const uint32_t kept = std::min(n, room_);
    if (kept < n) stop();
    else room_ -= kept;
    written_ += kept;
    return kept;
  }
  void stop() { room_ = 0; }

  Markup& m_;
  uint32_t room_;
  uint32_t written_ = 0;
};

}  // namespace

uint32_t formatListingLine(TLinePosition& at, uint32_t reach, const TLineSources& src,
                           const TLineFormat& fmt, const TLinePlace& place, THotSpotList& spots,
                           char* out, uint32_t capacity) {
  TLineInstruction instruction;
  const TLinePosition start = at;
  const uint32_t before = spots.count;
  Markup m(at.offset, src, fmt, place, spots, out, capacity);
  if (!Disassembly(at, reach, src, fmt, m.writer(), instruction)) {
    if (capacity) out[0] = 0;
    return 0;
  }
  if (instruction.decoded) {
    RawLine raw(start, reach, src, fmt);
    m.showsRawLine(&raw);
    InstructionMarkup im(m, kListingLineCapacity - 1 - m.writer().length());
    writeInstruction(instruction.insn, im, instruction.inputs);
  }
  m.finish();
  return spots.count - before;
}

}  // namespace ryx

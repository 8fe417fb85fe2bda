/*
 * Builds the annotation shown beside a value in the listing of a PE file. The annotation can hold
 * an import's module and function, a chain of jumps or pointers followed through the file's bytes,
 * a quoted text, a string resource and a user name. Every piece goes through one Writer, which
 * counts the marked-up length against the caller's buffer size and refuses all later pieces once
 * one does not fit. symbolise and symboliseTarget are the entry points; both call annotate, which
 * picks the pieces in a fixed order and ends with the name.
 */
#include "core/symbols/image_symbols.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/analysis/ref_tables.h"
#include "core/image/image_info.h"
#include "core/image/import_registry.h"
#include "core/disasm/markup_codes.h"
#include "core/listing/plain_text.h"
#include "core/listing/string_probe.h"
#include "core/names/comment_container.h"
#include "core/util/byte_reader.h"

namespace ryx {

namespace {

// A buffer below this size gets no annotation at all.
constexpr uint32_t kMinBuffer = 6;
constexpr uint32_t kImportTextSize = 80;
// Names of files that are neither MZ nor PE are keyed at the offset plus this base.
constexpr uint32_t kNoMzBase = 0x200000;
// An annotation is measured as marked-up text: a colour switch or a
// reference marker takes two characters.
constexpr uint32_t kMarkLength = 2;
// A reference is its marker plus eight hex digits.
constexpr uint32_t kReferenceLength = kMarkLength + 8;

}  // namespace

// Hands whole pieces to the sink while they fit in the annotation's length;
// the annotation ends at the first that does not.
class TImageSymbols::Writer {
 public:
  // thunk: the first arrow of the annotation reads "=>" (what an import
  // thunk's slot holds).
  Writer(IAnnotationSink& sink, uint32_t size, bool thunk = false) : sink_(sink), limit_(size - 1), thunk_(thunk) {}

  // Takes a piece of `length` characters, or ends the annotation.
  bool fits(uint32_t length) {
    // length_ never exceeds limit_, so limit_ - length_ cannot wrap around. After the first
    // refusal full_ stays set and every later piece is refused; for size 64 the limit is 63.
    if (full_ || length > limit_ - length_) return !(full_ = true);
    length_ += length;
    return true;
  }
  // "->", as "=>" when it opens a thunk's annotation. Asked before fits().
  const char* arrow() const { return thunk_ && length_ == 0 ? "=>" : "->"; }

  void text(const char* s, uint32_t n) { sink_.text(s, n); }
  void text(const char* s) { text(s, uint32_t(std::strlen(s))); }
  void text(char c) { sink_.text(&c, 1); }
  void colour(uint8_t code) { sink_.colour(code); }
  void reference(uint8_t kind, uint32_t value) { sink_.reference(kind, value, 8); }

  bool full() const { return full_; }
  uint32_t room() const { return limit_ - length_; }

 private:
  IAnnotationSink& sink_;
  uint32_t limit_;
  uint32_t length_ = 0;
  bool full_ = false;
  bool thunk_;
};

// String resources are looked up only when reference tables are given.
TImageSymbols::TImageSymbols(const TImageInfo& image, const uint8_t* bytes, const TImportRegistry* imports,
                             TCommentContainer* names, const TRefTables* tables)
    : image_(image), bytes_(bytes), imports_(imports), names_(names), strings_(tables ? tables->StrRefs() : nullptr) {}

void TImageSymbols::symbolise(uint32_t value, IAnnotationSink& out, uint32_t size, bool memory, SymbolHint hint,
                              int32_t addressDelta) const {
  // Without the file's bytes, or with a buffer under six characters, nothing is written.
  if (size < kMinBuffer || !bytes_) return;
  Writer w(out, size);
  annotate(value, w, memory, false, hint, addressDelta);
}

void TImageSymbols::annotate(uint32_t value, Writer& w, bool memory, bool thunk, SymbolHint hint, int32_t delta) const {
  if (!image_.isPE) return;
  // An import name, once found, replaces the jump, pointer and string pieces; a thunk's annotation
  // follows fewer hops.
  if (!importName(value, w, memory)) {
    if (hint == SymbolHint::BranchTarget) {
      jumpChain(value, w, thunk ? 2 : 5, delta);
      stringResource(value, w);
    } else if (!pointerChain(value, w, thunk ? 1 : 4, hint)) {
      stringResource(value, w);
    }
  }
  // With the Value hint the value itself is the name key; for the other hints it is treated as a
  // file offset and turned into a key by keyOfOffset.
  name(hint == SymbolHint::Value ? value : keyOfOffset(value), w);
}

bool TImageSymbols::importName(uint32_t value, Writer& w, bool memory) const {
  char module[kImportTextSize], function[kImportTextSize];
  if (!imports_) return false;
  // For a memory operand the import is found through the slot stored at that place in the file;
  // otherwise by the value itself.
  bool found = memory ? imports_->importNameAt(image_, ByteReader(bytes_, image_.fileSize), value, module, sizeof module, function, sizeof function)
                      : imports_->importNameOf(image_, value, module, sizeof module, function, sizeof function);
  if (!found) return false;
  const uint32_t moduleLength = uint32_t(std::strlen(module));
  // A module name too long for the room gives an empty annotation but still counts as found, which
  // keeps the other pieces out too.
  if (moduleLength + 11 > w.room()) return true;
  const char* arrow = memory ? w.arrow() : "=";
  // The head is a blank, a colour, the arrow, a blank, the module and ": ". With room 50, arrow
  // "->" and "KERNEL32.dll", head is 1+2+2+1+12+2 = 20, so at most 28 characters of the function
  // are shown.
  const uint32_t head = 1 + kMarkLength + uint32_t(std::strlen(arrow)) + 1 + moduleLength + 2;
  const uint32_t functionLength = std::min(uint32_t(std::strlen(function)), w.room() - head - kMarkLength);
  // The lengths above were already cut to the room, so this piece always fits and the result is
  // not needed.
  w.fits(head + functionLength + kMarkLength);
  w.text(' ');
  w.colour(kColourImportRef);
  w.text(arrow);
  w.text(' ');
  w.text(module, moduleLength);
  w.text(": ");
  w.text(function, functionLength);
  w.colour(kColourText);
  return true;
}

void TImageSymbols::jumpChain(uint32_t offset, Writer& w, int hops, int32_t delta) const {
  ByteReader file(bytes_, image_.fileSize);
  for (int hop = 0; hop < hops && file.has(offset, 5); ++hop) {
    uint64_t destination;
    // E9 carries a 32-bit displacement from the end of its five bytes, EB an 8-bit one from the
    // end of its two: EB 10 at 0x400 goes to 0x412.
    if (bytes_[offset] == 0xE9) destination = uint64_t(offset) + 5 + int64_t(int32_t(file.u32or0(offset + 1)));
    else if (bytes_[offset] == 0xEB) destination = uint64_t(offset) + 2 + int8_t(bytes_[offset + 1]);
    else return;
    // A jump out of the file, or any other opcode, ends the chain without an arrow.
    if (destination >= image_.fileSize) return;
    uint32_t next = uint32_t(destination);
    uint32_t shown = next;
    // When the listing shows memory addresses, the arrow shows the target's address and the chain
    // continues at that address's file offset.
    if (delta != 0) {
      shown = image_.offsetToAddress(offset) + (next - offset);
      next = image_.rvaToOffset(shown - image_.imageBase, true);
    }
    // The arrow is written before an unmapped target is detected, so the last arrow may point
    // outside the file's sections.
    if (!arrowTo(w, kMarkJump, shown) || next == kNone) return;
    offset = next;
  }
}

bool TImageSymbols::pointerChain(uint32_t value, Writer& w, int hops, SymbolHint hint) const {
  ByteReader file(bytes_, image_.fileSize);
  uint32_t o = image_.rvaToOffset(value - image_.imageBase, true);
  if (o == kNone) return false;
  for (int hop = 0; hop < hops; ++hop) {
    uint32_t d = 0;
    if (!file.u32(o, d)) return false;
    // A dword counts as a pointer only when its top byte equals the image base's and it maps into
    // the file; with base 0x400000, 0x00403010 qualifies if it maps.
    uint32_t next = (d >> 24) == (image_.imageBase >> 24) ? image_.rvaToOffset(d - image_.imageBase, true) : kNone;
    if (next == kNone) {
      // The data at a non-pointer is shown as text only for a plain value or after at least one
      // hop, since the hint turns into Value after the first arrow.
      if (hint == SymbolHint::Value) text(o, w);
      return true;
    }
    if (!arrowTo(w, kMarkMemory, d)) return true;
    o = next;
    hint = SymbolHint::Value;
  }
  return true;
}

void TImageSymbols::text(uint32_t offset, Writer& w) const {
  const uint8_t* p = bytes_ + offset;
  const uint8_t* end = bytes_ + image_.fileSize;
  uint32_t unit;
  char quote;
  // Three string characters in a row mean an 8-bit text in double quotes; a character, a zero, a
  // character and a zero mean a 16-bit text in single quotes, of which only the low bytes are
  // shown.
  if (end - p >= 3 && isStringChar(p[0]) && isStringChar(p[1]) && isStringChar(p[2])) {
    unit = 1, quote = '"';
  } else if (end - p >= 4 && isStringChar(p[0]) && !p[1] && isStringChar(p[2]) && !p[3]) {
    unit = 2, quote = '\'';
  } else {
    return;
  }
  // The whole run or nothing: a run longer than the room refuses the piece.
  const uint32_t frame = 4 + kMarkLength + 1 + 1 + kMarkLength;  // " -> ", colour, quotes, plain colour
  const uint32_t room = w.room() > frame ? w.room() - frame : 0;
  char shown[kNoteRoom];
  uint32_t n = 0;
  // The run ends at a non-string character, the file's end, a full local buffer, or one character
  // past the room, so that a run too long for the room is caught by fits below. Tab, CR and LF are
  // shown as '.'.
  for (; end - p >= std::ptrdiff_t(unit) && isStringChar(p[0]) && (unit == 1 || !p[1]) && n <= room && n < sizeof shown; p += unit)
    shown[n++] = p[0] == 0x0A || p[0] == 0x0D || p[0] == 0x09 ? '.' : char(p[0]);
  if (!w.fits(frame + n)) return;
  w.text(" -> ");
  w.colour(kColourTextRef);
  w.text(quote);
  w.text(shown, n);
  w.text(quote);
  w.colour(kColourText);
}

void TImageSymbols::stringResource(uint32_t value, Writer& w) const {
  if (!strings_ || w.full()) return;
  const TIdRef* r = findById(*strings_, value);
  if (!r) return;
  ByteReader file(bytes_, image_.fileSize);
  // A string resource is a 16-bit length followed by 16-bit units; only the low byte of each unit
  // is shown.
  const uint16_t length = file.u16or0(r->textOffset);
  const uint32_t frame = 4 + kMarkLength + 1 + 1 + kMarkLength;  // " => ", colour, quotes, plain colour
  if (frame > w.room()) return;
  char s[kNoteRoom];
  uint32_t n = 0;
  // The copy stops at the stored length, at the room, at the local buffer's size or at the end of
  // the file.
  for (; n < length && n + frame < w.room() && n < sizeof s; ++n) {
    uint8_t c = 0;
    if (!file.u8(uint64_t(r->textOffset) + 2 + 2ull * n, c)) break;
    // The low byte of a unit may be a markup byte or a zero.
    s[n] = c ? plainChar(char(c)) : '.';
  }
  // n was bounded by the room above, so the piece is written even though the result is not
  // checked.
  w.fits(frame + n);
  w.text(" => ");
  w.colour(kColourTextRef);
  w.text('\'');
  w.text(s, n);
  w.text('\'');
  w.colour(kColourText);
}

// A file that is neither MZ nor PE is keyed at offset plus 0x200000, an MZ file at the bare
// offset, and a PE file at the offset's memory address.
uint32_t TImageSymbols::keyOfOffset(uint32_t offset) const {
  if (!image_.isMZ && !image_.isPE) return offset + kNoMzBase;
  if (!image_.isPE) return offset;
  return image_.offsetToAddress(offset);
}

void TImageSymbols::name(uint32_t key, Writer& w) const {
  if (!names_ || w.full()) return;
  names_->withText(key, [&w](const char* text) {
    const uint32_t head = kMarkLength + 4;  // colour, " => "
    // The name is cut so that three characters of the buffer stay free.
    if (head + kMarkLength + 3 > w.room()) return;
    // With room 40 the name is cut to at most 40 - 6 - 2 - 3 = 29 characters.
    const uint32_t length = uint32_t(strnlen(text, w.room() - head - kMarkLength - 3));
    w.fits(head + length + kMarkLength);
    w.colour(kColourUser1);
    w.text(" => ");
    w.text(text, length);
    w.colour(kColourText);
  });
}

bool TImageSymbols::arrowTo(Writer& w, uint8_t kind, uint32_t value) const {
  // The arrow is taken before fits counts the piece, because the counted length would turn a
  // thunk's first "=>" into "->".
  const char* arrow = w.arrow();
  // A blank, a two-character arrow, a blank and a ten-character reference make 14.
  if (!w.fits(4 + kReferenceLength)) return false;
  w.text(' ');
  w.text(arrow);
  w.text(' ');
  w.reference(kind, value);
  return true;
}

void TImageSymbols::symboliseTarget(uint32_t value, IAnnotationSink& out, uint32_t size, bool memory, bool branch,
                                    int32_t addressDelta) const {
  if (size < kMinBuffer || !bytes_ || !image_.isPE) return;
  // The decoder hands over a branch target as shown: at a memory address
  // when the listing shows those (a delta other than 0).
  if (branch && addressDelta != 0) {
    // A branch target shown as a memory address is turned back into a file offset; an address
    // outside the file's sections gives nothing.
    value = image_.rvaToOffset(value - image_.imageBase, true);
    if (value == kNone) return;
  }
  ByteReader file(bytes_, image_.fileSize);
  // FF 25 followed by a 32-bit address is an indirect jump through a slot, so the target is
  // annotated as a thunk.
  if (value >= 1 && uint64_t(value) + 6 <= image_.fileSize && bytes_[value] == 0xFF && bytes_[value + 1] == 0x25) {
    // An import thunk: what its slot holds, with "=>" for its first arrow.
    Writer w(out, size, true);
    // The slot's address is annotated as a memory operand, so an imported function shows first
    // with "=>".
    annotate(file.u32or0(uint64_t(value) + 2), w, true, true, SymbolHint::IndirectBranch, addressDelta);
    // The thunk's own name follows the slot's annotation, keyed like a branch target when the
    // value came from a branch.
    name(branch ? keyOfOffset(value) : value, w);
    return;
  }
  Writer w(out, size);
  annotate(value, w, memory, false, branch ? SymbolHint::BranchTarget : SymbolHint::Value, addressDelta);
}

}  // namespace ryx

#include "core/symbols/image_symbols.h"

#include <cstdio>
#include <cstring>
#include <string>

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

constexpr uint32_t kMinBuffer = 6;
constexpr uint32_t kImportTextSize = 80;
constexpr uint32_t kNoMzBase = 0x200000;
const char kImportColour[] = {kColourSwitch, char(kColourImportRef), 0};
const char kTextColour[] = {kColourSwitch, char(kColourTextRef), 0};
const char kNameColour[] = {kColourSwitch, char(kColourUser1), 0};
const char kPlainColour[] = {kColourSwitch, char(kColourText), 0};
const char kMemoryMarker[] = {kReferenceMarker, char(kMarkMemory), 0};
const char kJumpMarker[] = {kReferenceMarker, char(kMarkJump), 0};

std::string hex8(uint32_t v) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "%.8X", v);
  return buf;
}

}  // namespace

// Appends whole pieces while they fit; the annotation ends at the first that
// does not.
class TImageSymbols::Writer {
 public:
  Writer(char* out, uint32_t size) : out_(out), limit_(size - 1) { out_[0] = 0; }

  bool put(const std::string& piece) {
    if (full_ || piece.size() > limit_ - length_) return !(full_ = true);
    std::memcpy(out_ + length_, piece.data(), piece.size());
    length_ += uint32_t(piece.size());
    out_[length_] = 0;
    return true;
  }
  bool full() const { return full_; }
  uint32_t room() const { return limit_ - length_; }
  uint32_t length() const { return length_; }
  char* text() { return out_; }

 private:
  char* out_;
  uint32_t limit_;
  uint32_t length_ = 0;
  bool full_ = false;
};

namespace {

// Empties the buffer; true when it has room for an annotation.
bool startAnnotation(char* out, uint32_t size) {
  if (size) out[0] = 0;
  return size >= kMinBuffer;
}

}  // namespace

void TImageSymbols::symbolise(uint32_t value, char* out, uint32_t size, bool memory, SymbolHint hint,
                              int32_t addressDelta) const {
  if (!startAnnotation(out, size)) return;
  if (!bytes_) return;
  Writer w(out, size);
  annotate(value, w, memory, false, hint, addressDelta);
}

void TImageSymbols::annotate(uint32_t value, Writer& w, bool memory, bool thunk, SymbolHint hint, int32_t delta) const {
  if (!image_.isPE) return;
  if (!importName(value, w, memory)) {
    if (hint == SymbolHint::BranchTarget) {
      jumpChain(value, w, thunk ? 2 : 5, delta);
      stringResource(value, w);
    } else if (!pointerChain(value, w, thunk ? 1 : 4, hint)) {
      stringResource(value, w);
    }
  }
  name(hint == SymbolHint::Value ? value : keyOfOffset(value), w);
}

bool TImageSymbols::importName(uint32_t value, Writer& w, bool memory) const {
  char module[kImportTextSize], function[kImportTextSize];
  if (!imports_) return false;
  bool found = memory ? imports_->importNameAt(image_, ByteReader(bytes_, image_.fileSize), value, module, sizeof module, function, sizeof function)
                      : imports_->importNameOf(image_, value, module, sizeof module, function, sizeof function);
  if (!found) return false;
  if (std::strlen(module) + 11 > w.room()) return true;
  std::string head = std::string(" ") + kImportColour + (memory ? "->" : "=") + " " + module + ": ";
  size_t room = w.room() - head.size() - 2;  // the closing colour switch
  w.put(head + std::string(function).substr(0, room) + kPlainColour);
  return true;
}

void TImageSymbols::jumpChain(uint32_t offset, Writer& w, int hops, int32_t delta) const {
  ByteReader file(bytes_, image_.fileSize);
  for (int hop = 0; hop < hops && file.has(offset, 5); ++hop) {
    uint64_t destination;
    if (bytes_[offset] == 0xE9) destination = uint64_t(offset) + 5 + int64_t(int32_t(file.u32or0(offset + 1)));
    else if (bytes_[offset] == 0xEB) destination = uint64_t(offset) + 2 + int8_t(bytes_[offset + 1]);
    else return;
    if (destination >= image_.fileSize) return;
    uint32_t next = uint32_t(destination);
    uint32_t shown = next;
    if (delta != 0) {
      shown = image_.offsetToAddress(offset) + (next - offset);
      next = image_.rvaToOffset(shown - image_.imageBase, true);
    }
    if (!w.put(std::string(" -> ") + kJumpMarker + hex8(shown)) || next == kNone) return;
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
    uint32_t next = (d >> 24) == (image_.imageBase >> 24) ? image_.rvaToOffset(d - image_.imageBase, true) : kNone;
    if (next == kNone) {
      if (hint == SymbolHint::Value) text(o, w);
      return true;
    }
    if (!w.put(std::string(" -> ") + kMemoryMarker + hex8(d))) return true;
    o = next;
    hint = SymbolHint::Value;
  }
  return true;
}

void TImageSymbols::text(uint32_t offset, Writer& w) const {
  const uint8_t* p = bytes_ + offset;
  const uint8_t* end = bytes_ + image_.fileSize;
  auto shown = [](uint8_t c) { return c == 0x0A || c == 0x0D || c == 0x09 ? '.' : char(c); };
  // A run longer than the room left cannot fit whole: its text ends one
  // character past the room, so that the piece is refused as before.
  const size_t tail = 1 + sizeof kPlainColour - 1;
  auto roomLeft = [&](const std::string& s) { return s.size() + tail <= w.room(); };
  if (end - p >= 3 && isStringChar(p[0]) && isStringChar(p[1]) && isStringChar(p[2])) {
    std::string s = std::string(" -> ") + kTextColour + "\"";
    for (; p < end && isStringChar(*p) && roomLeft(s); ++p) s += shown(*p);
    w.put(s + "\"" + kPlainColour);
  } else if (end - p >= 4 && isStringChar(p[0]) && !p[1] && isStringChar(p[2]) && !p[3]) {
    std::string s = std::string(" -> ") + kTextColour + "'";
    for (; end - p >= 2 && isStringChar(p[0]) && !p[1] && roomLeft(s); p += 2) s += shown(*p);
    w.put(s + "'" + kPlainColour);
  }
}

void TImageSymbols::stringResource(uint32_t value, Writer& w) const {
  if (!tables_ || w.full()) return;
  auto strings = tables_->StrRefs();  // null while the scan builds it
  const TIdRef* r = strings ? findById(*strings, value) : nullptr;
  if (!r) return;
  ByteReader file(bytes_, image_.fileSize);
  uint16_t length = file.u16or0(r->textOffset);
  std::string head = std::string(" => ") + kTextColour + "'";
  std::string tail = std::string("'") + kPlainColour;
  if (head.size() + tail.size() > w.room()) return;
  std::string s;
  for (uint32_t i = 0; i < length && s.size() + head.size() + tail.size() < w.room(); ++i) {
    uint8_t c = 0;
    if (!file.u8(uint64_t(r->textOffset) + 2 + 2ull * i, c)) break;
    // The low byte of a unit may be a markup byte or a zero.
    s += c ? plainChar(char(c)) : '.';
  }
  w.put(head + s + tail);
}

uint32_t TImageSymbols::keyOfOffset(uint32_t offset) const {
  if (!image_.isMZ && !image_.isPE) return offset + kNoMzBase;
  if (!image_.isPE) return offset;
  return image_.offsetToAddress(offset);
}

void TImageSymbols::name(uint32_t key, Writer& w) const {
  if (!names_ || w.full()) return;
  names_->withText(key, [&w](const char* text) {
    std::string head = std::string(kNameColour) + " => ";
    // The name is cut so that three characters of the buffer stay free.
    if (head.size() + 2 + 3 <= w.room()) {
      size_t room = w.room() - head.size() - 2 - 3;
      w.put(head + std::string(text).substr(0, room) + kPlainColour);
    }
  });
}

void TImageSymbols::symboliseTarget(uint32_t value, char* out, uint32_t size, bool memory, bool branch,
                                    int32_t addressDelta) const {
  if (!startAnnotation(out, size)) return;
  if (!bytes_ || !image_.isPE) return;
  Writer w(out, size);
  // The decoder hands over a branch target as shown: at a memory address
  // when the listing shows those (a delta other than 0).
  if (branch && addressDelta != 0) {
    value = image_.rvaToOffset(value - image_.imageBase, true);
    if (value == kNone) return;
  }
  ByteReader file(bytes_, image_.fileSize);
  if (value >= 1 && uint64_t(value) + 6 <= image_.fileSize && bytes_[value] == 0xFF && bytes_[value + 1] == 0x25) {
    // An import thunk: what its slot holds, "->" turned into "=>".
    annotate(file.u32or0(uint64_t(value) + 2), w, true, true, SymbolHint::IndirectBranch, addressDelta);
    char* t = w.text();
    if (w.length() > 3 && t[3] == '-') t[3] = '=';
    else if (w.length() > 1 && t[1] == '-') t[1] = '=';
    name(branch ? keyOfOffset(value) : value, w);
    return;
  }
  annotate(value, w, memory, false, branch ? SymbolHint::BranchTarget : SymbolHint::Value, addressDelta);
}

}  // namespace ryx

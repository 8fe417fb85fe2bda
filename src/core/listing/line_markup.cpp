#include "core/listing/line_markup.h"

#include <cstdio>

#include "core/image/image_info.h"
#include "core/listing/line_writer.h"
#include "core/listing/tib_fields.h"
#include "core/ui/prompt.h"

namespace ryx {
namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A number as the decoder wrote it: up to 8 hex digits.
struct WrittenNumber {
  const char* text;
  uint32_t digits = 0;
  uint32_t value = 0;
};

WrittenNumber readNumber(const char*& p) {
  WrittenNumber n{p};
  for (int d; n.digits < 8 && (d = hexDigitValue(*p)) >= 0; ++p, ++n.digits) n.value = n.value << 4 | uint32_t(d);
  return n;
}

uint32_t digitMask(uint32_t digits) { return digits >= 8 ? 0xFFFFFFFFu : (1u << 4 * digits) - 1; }

class Markup {
 public:
  Markup(uint32_t lineOffset, const TLineSources& src, const TLineFormat& fmt, const TLinePlace& place,
         THotSpotList& spots, char* out, uint32_t capacity)
      : w_(out, capacity), src_(src), fmt_(fmt), place_(place), spots_(spots), lineOffset_(lineOffset) {
    const TImageInfo* info = src.info;
    isPE_ = info && info->isPE;
    isMZ_ = info && info->isMZ;
    imageBase_ = isPE_ ? info->imageBase : 0;
    dosHeaderSize_ = isMZ_ ? info->dosHeaderSize : 0;
  }

  void run(const char* line) {
    line_ = line;
    const char* p = line;
    while (*p && !w_.cut()) {
      const char c = *p++;
      if (c == kColourSwitch) {
        if (!*p) break;
        w_.colour(uint8_t(*p++));
      } else if (c == kReferenceMarker) {
        if (!*p) break;
        const uint8_t kind = uint8_t(*p++);
        if (isMZ_ || isPE_) reference(kind, p);
        else if (kind == kMarkSegment16 && *p) ++p;  // the segment letter is part of the marker
      } else {
        w_.put(c);
      }
    }
    if (tibField_) {
      w_.put(' ');
      w_.colour(kColourUser1);
      w_.put("-> TIB");
      w_.put(tibField_);
    }
  }

 private:
  void reference(uint8_t kind, const char*& p) {
    switch (kind) {
      case kMarkMemory: memory(p); break;
      case kMarkCall:
      case kMarkJump: branch(kind, p); break;
      case kMarkFarCall:
      case kMarkFarJump: farPointer(kind, p); break;
      case kMarkSegment16: segmentOffset(p); break;
      default: unknownKind(kind); break;
    }
  }

  bool inFile(uint32_t target) const { return target < src_.fileSize; }

  void plain(const WrittenNumber& n) {
    for (uint32_t i = 0; i < n.digits; ++i) w_.put(n.text[i]);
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

  void memory(const char*& p) {
    WrittenNumber n = readNumber(p);
    uint32_t target = n.digits ? src_.info->rawOffsetOfRva(n.value - imageBase_) : kNone;
    if (!inFile(target)) return plain(n);
    HotSpot spot;
    spot.target = target;
    spot.origin = spot.shown = n.value;
    spot.kind = kHotSpotMemory;
    colouredNumber(kColourMemoryRef, n.value, 8, spot);
  }

  void branch(uint8_t kind, const char*& p) {
    WrittenNumber n = readNumber(p);
    if (!n.digits) return;
    uint32_t target = n.value, shown = n.value, digits = n.digits;
    if (fmt_.memoryAddresses && isPE_) {
      target = src_.info->rawOffsetOfRva(n.value - imageBase_);
      digits = 8;
    } else if (fmt_.memoryAddresses) {
      shown = n.value - dosHeaderSize_;  // the DOS load module starts behind the header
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

  // "selector:offset"; PE images have no use for real-mode far pointers.
  void farPointer(uint8_t kind, const char*& p) {
    if (isPE_) return;
    const char* start = p;
    WrittenNumber selector = readNumber(p);
    if (selector.digits != 4 || *p != ':') {
      p = start;
      return;
    }
    ++p;
    WrittenNumber offset = readNumber(p);
    const uint32_t target = selector.value * 16 + offset.value + dosHeaderSize_;
    const uint32_t length = uint32_t(p - start);
    if (!inFile(target)) {
      for (const char* c = start; c < p; ++c) w_.put(*c);
      return;
    }
    HotSpot spot;
    spot.target = target;
    spot.origin = lineOffset_;
    spot.shown = selector.value << 16 | (offset.value & 0xFFFF);
    spot.kind = kind == kMarkFarCall ? kHotSpotFarCall : kHotSpotFarJump;
    spot.x = place_.x + place_.charWidth * int32_t(w_.column());
    spot.y = place_.y;
    spot.width = uint16_t(place_.charWidth * int32_t(length));
    w_.colour(kind == kMarkFarCall ? kColourCallRef : kColourJumpRef);
    for (const char* c = start; c < p; ++c) w_.put(*c);
    w_.colour(kColourText);
    if (!w_.cut()) spots_.add(spot);
  }

  // A segment letter and a 16-bit offset: real-mode memory in 16-bit code;
  // in 32-bit code only fs means something, a field of the TIB.
  void segmentOffset(const char*& p) {
    const char letter = *p;
    if (!letter) return;
    ++p;
    WrittenNumber n = readNumber(p);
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
    showMessage(line_, caption);
  }

  LineWriter w_;
  const TLineSources& src_;
  const TLineFormat& fmt_;
  const TLinePlace& place_;
  THotSpotList& spots_;
  uint32_t lineOffset_;
  bool isPE_ = false, isMZ_ = false;
  uint32_t imageBase_ = 0, dosHeaderSize_ = 0;
  const char* line_ = "";
  const char* tibField_ = nullptr;  // set by a 32-bit fs offset
};

}  // namespace

void markupLine(const char* line, uint32_t lineOffset, const TLineSources& src, const TLineFormat& fmt,
                const TLinePlace& place, THotSpotList& spots, char* out, uint32_t capacity) {
  Markup(lineOffset, src, fmt, place, spots, out, capacity).run(line);
}

uint32_t formatListingLine(TLinePosition& at, uint32_t reach, const TLineSources& src,
                           const TLineFormat& fmt, const TLinePlace& place, THotSpotList& spots,
                           char* out, uint32_t capacity) {
  char text[kListingLineCapacity];
  const uint32_t lineOffset = at.offset;
  const uint32_t before = spots.count;
  if (!Disassembly(at, reach, src, fmt, text, sizeof text)) {
    if (capacity) out[0] = 0;
    return 0;
  }
  markupLine(text, lineOffset, src, fmt, place, spots, out, capacity);
  return spots.count - before;
}

}  // namespace ryx

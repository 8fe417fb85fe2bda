/*
 * Decides a code line's kind and end without writing anything. With auto strings on, a UTF-16
 * string is tried before a byte string, and a byte just before a string becomes a one-byte db
 * line. An instruction whose printable tail begins a string is cut before that tail. The string
 * state carried in and out lets a string continue over several lines.
 */
#include "core/listing/line_extent.h"

#include "core/disasm/decoder.h"
#include "core/listing/string_probe.h"

namespace ryx {
namespace {

TLineExtent stringLine(LineKind kind, const uint8_t* image, uint32_t offset, uint32_t units) {
  const bool utf16 = kind == LineKind::Utf16String;
  TLineExtent e;
  e.kind = kind;
  e.end = offset + (utf16 ? 2 * units : units);
  // A last byte of zero closes the string; otherwise the next line starts inside it.
  e.terminated = image[e.end - 1] == 0;
  e.nextState = e.terminated ? kOutsideString : utf16 ? kInsideUtf16String : kInsideByteString;
  return e;
}

// Start of the printable tail of the instruction [start, end) that a string
// right behind it continues; `end` when there is none.
uint32_t printableTailStart(const uint8_t* image, uint32_t start, uint32_t end, const uint8_t* reach,
                            uint32_t minLength) {
  uint32_t c = end;
  if (isStringAt(StringWidth::Byte, image + end, reach, kOutsideString, minLength)) {
    while (c > start && isStringChar(image[c - 1])) --c;
  } else if (isStringAt(StringWidth::Utf16, image + end, reach, kOutsideString, minLength)) {
    while (c - start >= 2 && image[c - 1] == 0 && isStringChar(image[c - 2])) c -= 2;
  }
  return c;
}

}  // namespace

TLineExtent measureLine(uint32_t offset, uint8_t stringState, uint32_t reach, const TLineSources& src,
                        const TLineFormat& fmt) {
  const uint8_t* image = src.image;
  const uint8_t* p = image + offset;
  const uint8_t* limit = image + reach;
  const uint32_t minLength = fmt.minStringLength;

  if (fmt.autoStrings) {
    if (uint32_t u = isStringAt(StringWidth::Utf16, p, limit, stringState, minLength))
      return stringLine(LineKind::Utf16String, image, offset, u);
    if (uint32_t a = isStringAt(StringWidth::Byte, p, limit, stringState, minLength))
      return stringLine(LineKind::ByteString, image, offset, a);
    // A string starting at the next byte gets its own line.
    if (isStringAt(StringWidth::Utf16, p + 1, limit, kOutsideString, minLength) ||
        isStringAt(StringWidth::Byte, p + 1, limit, kOutsideString, minLength))
      return {LineKind::Bytes, offset + 1, kOutsideString, false};
  }

  const uint8_t* next = p;
  decodeInstruction(next, DISASM_LENGTH, image, 0, nullptr, 0, fmt.code16, fmt.set);
  uint32_t end = uint32_t(next - image);
  // An instruction that runs past reach becomes db bytes up to reach, so the tracer's instruction
  // still starts its own line.
  if (end > reach) return {LineKind::Bytes, reach, kOutsideString, false};
  if (fmt.autoStrings) {
    // Printable last bytes that a string continues belong to the string.
    uint32_t tail = printableTailStart(image, offset, end, limit, minLength);
    // Only a partial tail cuts the line; an instruction that is printable throughout stays whole.
    if (tail > offset && tail < end) return {LineKind::Bytes, tail, kOutsideString, false};
  }
  return {LineKind::Instruction, end, kOutsideString, false};
}

}  // namespace ryx

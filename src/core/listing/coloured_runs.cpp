/*
 * Splits a line carrying two-byte markup (a marker byte, then a code) into runs of plain text,
 * each tagged with the text and background codes in force, and maps those codes to colours.
 * splitColouredRuns and stripMarkup both stop at a marker that ends the string or whose code byte
 * is zero.
 */
#include "core/listing/coloured_runs.h"

#include "core/disasm/markup_codes.h"

namespace ryx {
namespace {

// Red lands in the low byte and blue in bits 16-23.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

bool isBackgroundCode(uint8_t code) {
  return (code >= kBackgroundLine && code <= kBackgroundTraceLast) || code == kBackgroundRelocFirst ||
         code == kBackgroundRelocRest;
}

bool isMarkupByte(char c) { return c == kColourSwitch || c == kReferenceMarker; }

}  // namespace

uint32_t splitColouredRuns(const char* line, TColourRun* runs, uint32_t capacity) {
  uint32_t count = 0;
  uint8_t text = kColourText, background = kBackgroundLine;
  const char* p = line;
  while (*p && count < capacity) {
    const char* start = p;
    while (*p && !isMarkupByte(*p)) ++p;
    // A marker at the very start, or two markers in a row, give an empty piece, which is not
    // stored.
    if (p > start) runs[count++] = {start, uint32_t(p - start), text, background};
    if (!*p) break;
    const bool isSwitch = *p == kColourSwitch;
    const uint8_t code = uint8_t(p[1]);
    if (!code) break;
    p += 2;
    // Reference markers carry a code too, but they never change the colours.
    if (!isSwitch) continue;
    if (isBackgroundCode(code)) background = code;
    else text = code;
  }
  return count;
}

uint32_t textColour(uint8_t code, const TColors& c) {
  switch (code) {
    case kColourMemoryRef: return c.Memory_ref;
    case kColourCallRef:
    case kColourCallRefAlt: return c.Call_ref;
    case kColourJumpRef: return c.Jump_ref;
    case kColourImportRef: return c.Import_ref;
    case kColourTextRef: return c.Text_ref;
    case kColourUser1: return c.User1;
    case kColourUser2: return c.User2;
    case kColourEndlines: return c.Endlines;
    case kColourPRefRef: return c.PRef_ref;
    case kColourPRefTRef: return c.PRefT_ref;
    default: return c.Text;
  }
}

bool backgroundColour(uint8_t code, uint32_t& out) {
  // Each of the code's low three bits lifts one channel from 0xD0 to 0xF0; a code whose low bits
  // are 101 gives rgb(0xF0, 0xD0, 0xF0).
  if (code >= kBackgroundTraceFirst && code <= kBackgroundTraceLast) {
    // One bit per trace state: written, read, executed.
    out = rgb(0xD0 + 0x20 * (code & 1), 0xD0 + 0x20 * (code >> 1 & 1), 0xD0 + 0x20 * (code >> 2 & 1));
    return true;
  }
  if (code == kBackgroundRelocFirst) return out = rgb(255, 200, 200), true;
  if (code == kBackgroundRelocRest) return out = rgb(255, 232, 232), true;
  return false;
}

void stripMarkup(char* line) {
  char* out = line;
  for (const char* p = line; *p; ++p) {
    if (isMarkupByte(*p)) {
      if (!p[1]) break;
      ++p;
    } else {
      *out++ = *p;
    }
  }
  *out = 0;
}

}  // namespace ryx

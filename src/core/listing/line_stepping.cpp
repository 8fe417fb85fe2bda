/*
 * Steps through the listing by whole code lines without producing their text: a forward step
 * measures one line from the current string state and moves past it. A backward step has no stored
 * line starts, so it walks forward from a fixed distance earlier and keeps the last line start it
 * reached before the target. Hex rows step by their fixed width instead.
 */
#include "core/listing/line_stepping.h"

#include "core/listing/disassembly.h"
#include "core/listing/line_extent.h"
#include "core/listing/listing_view.h"

namespace ryx {
namespace {

// Bytes before the target where each backward step starts walking; the line start it finds depends
// on this window, not on the lines the listing showed.
constexpr uint32_t kResyncWindow = 48;

// Past the line at `at`: only where it ends counts, its text is never made.
void stepOver(TLinePosition& at, const TLineSources& src, const TLineFormat& fmt) {
  // At or past the end the position stays put, which is what stops the backward walk below.
  if (at.offset >= src.fileSize) return;
  const TLineExtent e = measureLine(at.offset, at.stringState, src.fileSize, src, fmt);
  at.offset = e.end;
  at.stringState = e.nextState;
}

}  // namespace

uint32_t nextLine(const TLineSources& src, const TLineFormat& fmt, uint32_t offset, uint32_t count) {
  TLinePosition at{offset, kOutsideString};
  for (uint32_t i = 0; i < count && at.offset < src.fileSize; ++i) stepOver(at, src, fmt);
  return at.offset;
}

uint32_t previousLine(const TLineSources& src, const TLineFormat& fmt, uint32_t offset, uint32_t count) {
  for (uint32_t i = 0; i < count && offset > 0; ++i) {
    // For example, offset 100 restarts the walk at 52, and offset 30 restarts it at 0.
    TLinePosition at{offset > kResyncWindow ? offset - kResyncWindow : 0, kOutsideString};
    uint32_t lastStart = at.offset;
    while (at.offset < offset) {
      lastStart = at.offset;
      stepOver(at, src, fmt);
      // A step that does not move would loop here forever, so it ends the walk.
      if (at.offset == lastStart) break;
    }
    offset = lastStart;
  }
  return offset;
}

uint32_t nextRowStart(bool hexMode, const TLineSources& src, const TLineFormat& fmt, uint32_t offset) {
  if (!hexMode) return nextLine(src, fmt, offset, 1);
  uint64_t next = uint64_t(offset) + kHexBytesPerRow;
  // The sum is taken in 64 bits so an offset near 2^32 cannot wrap, and the result is clamped to
  // the file size.
  return next < src.fileSize ? uint32_t(next) : src.fileSize;
}

}  // namespace ryx

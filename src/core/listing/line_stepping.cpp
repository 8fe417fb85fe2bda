#include "core/listing/line_stepping.h"

#include "core/listing/disassembly.h"
#include "core/listing/listing_view.h"

namespace ryx {
namespace {

constexpr uint32_t kResyncWindow = 48;

// Stepping never shows the tracer's marks, so it runs without the tracer.
TLineSources withoutTracer(const TLineSources& src) {
  TLineSources s = src;
  s.tracer = nullptr;
  return s;
}

}  // namespace

uint32_t nextLine(const TLineSources& src, const TLineFormat& fmt, uint32_t offset, uint32_t count) {
  const TLineSources s = withoutTracer(src);
  TLinePosition at{offset, kOutsideString};
  for (uint32_t i = 0; i < count && at.offset < s.fileSize; ++i)
    Disassembly(at, s.fileSize, s, fmt, nullptr, 0);
  return at.offset;
}

uint32_t previousLine(const TLineSources& src, const TLineFormat& fmt, uint32_t offset, uint32_t count) {
  const TLineSources s = withoutTracer(src);
  for (uint32_t i = 0; i < count && offset > 0; ++i) {
    TLinePosition at{offset > kResyncWindow ? offset - kResyncWindow : 0, kOutsideString};
    uint32_t lastStart = at.offset;
    while (at.offset < offset) {
      lastStart = at.offset;
      Disassembly(at, s.fileSize, s, fmt, nullptr, 0);
      if (at.offset == lastStart) break;
    }
    offset = lastStart;
  }
  return offset;
}

uint32_t nextRowStart(bool hexMode, const TLineSources& src, const TLineFormat& fmt, uint32_t offset) {
  if (!hexMode) return nextLine(src, fmt, offset, 1);
  uint64_t next = uint64_t(offset) + kHexBytesPerRow;
  return next < src.fileSize ? uint32_t(next) : src.fileSize;
}

}  // namespace ryx

/*
 * Counts per-byte executions, reads and writes in states_ and keeps the visualisation's scroll
 * position. count adds a field's step only while the field is below its mask, so the counters stop
 * at 7 writes, 3 reads and 7 executions. Offsets outside the file become fault messages until
 * takeFaults drains them, and executions scroll the view when follow mode is on.
 */
#include "core/tracer/trace_vis.h"

#include <algorithm>
#include <cstdio>

namespace ryx {

void TTraceVis::reportIllegalOffset(uint32_t fileOffset, const char* caption) const {
  // Faults past the limit are dropped rather than replacing older ones, so the first ones are
  // kept.
  if (faults_.size() >= kFaultLimit) return;
  char text[48];
  std::snprintf(text, sizeof text, "offs=%.8X memsize=%.8X", unsigned(fileOffset), unsigned(memSize_));
  faults_.push_back(TMessage{text, caption});
}

std::vector<TMessage> TTraceVis::takeFaults() {
  std::vector<TMessage> faults = std::move(faults_);
  // Leaves the moved-from vector in a known empty state for the next faults.
  faults_.clear();
  return faults;
}

TTraceVis::TTraceVis(uint32_t memSize)
    : memSize_(memSize), rowCount_(uint32_t((uint64_t(memSize) + kRowBytes - 1) / kRowBytes)) {
  // Only the last row's padding stays 0xFF; for example memSize 700 gives 3 rows, 960 bytes, with
  // the last 260 padded.
  states_.assign(size_t(rowCount_) * kRowBytes, 0xFF);
  std::fill(states_.begin(), states_.begin() + memSize_, uint8_t(0));
}

void TTraceVis::count(uint32_t fileOffset, uint32_t length, uint8_t mask, uint8_t step, const char* caption) {
  if (fileOffset >= memSize_) {
    reportIllegalOffset(fileOffset, caption);
    return;
  }
  // Clips the range at the file end; comparing against memSize_ - fileOffset avoids overflowing
  // fileOffset + length.
  const uint32_t end = length < memSize_ - fileOffset ? fileOffset + length : memSize_;
  for (uint32_t i = fileOffset; i < end; ++i) {
    uint8_t& state = states_[i];
    // The add never carries into the next field, because it only happens while this field is below
    // its mask.
    if ((state & mask) != mask) state = uint8_t(state + step);
  }
}

void TTraceVis::incExecuted(uint32_t fileOffset, uint32_t length) {
  count(fileOffset, length, kExecuteMask, kExecuteStep, "TTraceVis::incExecuted(): Illegal offset!");
  if (fileOffset < memSize_ && followMode_) follow(fileOffset);
}

void TTraceVis::setMemoryAccessed(uint32_t fileOffset, bool isWrite, uint32_t width) {
  count(fileOffset, width, isWrite ? kWriteMask : kReadMask, isWrite ? kWriteStep : kReadStep,
        "TTraceVis::setMemoryAccessed(): Illegal offset!");
}

bool TTraceVis::wasWrittenOrRead(uint32_t fileOffset, uint32_t length, uint32_t mask) const {
  // Unlike count, a range running past the file end is a fault here, not clipped.
  if (fileOffset >= memSize_ || length > memSize_ - fileOffset) {
    reportIllegalOffset(fileOffset, "TTraceVis::wasWrittenOrRead(): Illegal offset!");
    return false;
  }
  for (uint32_t i = fileOffset; i < fileOffset + length; ++i)
    if (states_[i] & mask) return true;
  return false;
}

uint8_t TTraceVis::getSimpleByteState(uint32_t fileOffset) const {
  if (fileOffset >= memSize_) {
    reportIllegalOffset(fileOffset, "TTraceVis::getSimpleByteState(): Illegal offset!");
    return 0;
  }
  const uint8_t state = states_[fileOffset];
  return uint8_t((state & kWriteMask ? 1 : 0) | (state & kReadMask ? 2 : 0) | (state & kExecuteMask ? 4 : 0));
}

void TTraceVis::scrollTo(int64_t row) {
  // Clamps to maxFirstRow first, then raises negatives to 0.
  if (row > int64_t(maxFirstRow())) row = maxFirstRow();
  firstRow_ = row < 0 ? 0 : int32_t(row);
}

// An execution outside the shown rows brings it about 100 rows below the top.
void TTraceVis::follow(uint32_t fileOffset) {
  const uint64_t shownFrom = uint64_t(firstRow_) * kRowBytes;
  if (fileOffset >= shownFrom && fileOffset < shownFrom + kShownRows * kRowBytes) return;
  // 32000 bytes is exactly 100 rows of 320; for example offset 100000 lies in row 312 and scrolls
  // to row 212. Near the start the negative row clamps to 0.
  scrollTo((int64_t(fileOffset) - 32000) / int64_t(kRowBytes));
}

uint32_t TTraceVis::paletteColour(uint8_t state) {
  if (state == 0) return 0;
  // Each counter field sets one channel between 66 and 255; for example state 0x01 (one write)
  // gives red 93, green 63, blue 66.
  const uint32_t red = (state % 8) * 27 + 66;
  const uint32_t green = ((state / 8) % 4) * 64 + 63;
  const uint32_t blue = ((state / 32) % 8) * 27 + 66;
  return red << 16 | green << 8 | blue;
}

}  // namespace ryx

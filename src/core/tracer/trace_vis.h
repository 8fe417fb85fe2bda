// The trace's record of every file byte: how often the guest executed, read
// and wrote it, as three saturating counters in one state byte. The bytes lie
// in file order, 320 to a row, the last row padded with 0xFF, so the
// visualisation window can show any 180 rows of them as an 8-bit picture
// without copying; the palette turns writes red, reads green and executions
// blue. An offset outside the file is a fault kept as a message for the
// window to show once the step or the paint is over.
#pragma once
#include <cstdint>
#include <vector>

#include "core/tracer/trace_target.h"
#include "core/ui/message.h"

namespace ryx {

class TTraceVis : public ITraceRecorder {
 public:
  static constexpr uint32_t kRowBytes = 320;
  static constexpr uint32_t kShownRows = 180;
  // Counter masks of a state byte, and the step each count adds.
  static constexpr uint8_t kWriteMask = 0x07, kReadMask = 0x18, kExecuteMask = 0xE0;
  static constexpr uint8_t kWriteStep = 0x01, kReadStep = 0x08, kExecuteStep = 0x20;

  explicit TTraceVis(uint32_t memSize);

  void incExecuted(uint32_t fileOffset, uint32_t length) override;
  void setMemoryAccessed(uint32_t fileOffset, bool isWrite, uint32_t width) override;
  bool wasWrittenOrRead(uint32_t fileOffset, uint32_t length, uint32_t mask) const override;
  // 0 untouched; bit 0 written, bit 1 read, bit 2 executed.
  uint8_t getSimpleByteState(uint32_t fileOffset) const;

  uint32_t memSize() const { return memSize_; }
  uint32_t rowCount() const { return rowCount_; }
  // The state bytes of rows [row, rowCount), row-major, 320 per row.
  const uint8_t* rowStates(uint32_t row) const { return states_.data() + size_t(row) * kRowBytes; }

  // The first row shown; scrolling keeps it in 0...maxFirstRow().
  int32_t firstRow() const { return firstRow_; }
  uint32_t maxFirstRow() const { return rowCount_ > kShownRows - 1 ? rowCount_ - (kShownRows - 1) : 0; }
  void scrollTo(int64_t row);
  // Whether executions scroll the shown rows to themselves (TAB switches it).
  bool followMode() const { return followMode_; }
  void toggleFollowMode() { followMode_ = !followMode_; }

  // The faults since the last call, oldest first (at most kFaultLimit kept).
  std::vector<TMessage> takeFaults();
  static constexpr size_t kFaultLimit = 16;

  // 0x00RRGGBB of a state byte.
  static uint32_t paletteColour(uint8_t state);

 private:
  void reportIllegalOffset(uint32_t fileOffset, const char* caption) const;
  void count(uint32_t fileOffset, uint32_t length, uint8_t mask, uint8_t step, const char* caption);
  void follow(uint32_t fileOffset);

  uint32_t memSize_;
  uint32_t rowCount_;
  std::vector<uint8_t> states_;
  int32_t firstRow_ = 0;
  bool followMode_ = true;
  mutable std::vector<TMessage> faults_;  // noted by the const queries too
};

}  // namespace ryx

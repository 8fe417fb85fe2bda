#include "core/document/undo_history.h"

#include <algorithm>

namespace ryx {

ChangeResult TUndoHistory::change(uint8_t* image, uint32_t size, uint32_t offset, const uint8_t* bytes,
                                  int32_t count) {
  if (!image || !bytes || count < 1 || uint64_t(offset) + uint64_t(count) > size) return ChangeResult::Refused;
  if (count >= kCapacity) {
    // Only the last kCapacity bytes fit: the whole history goes, and the
    // change's first bytes are written without a record. Positions shift by
    // what falls out, so a save just before the change stays reachable when
    // every byte it replaced is recorded.
    int64_t shift = int64_t(undoPos_) + count - kCapacity;
    undoPos_ = kCapacity - count;
    savedUndoPos_ -= shift;
  } else if (undoPos_ + count >= kCapacity) {
    // Room for the whole change, dropping no more of the oldest records than
    // it needs (never more than count).
    dropOldest(std::min(count, undoPos_ + count - (kCapacity - 1)));
  }
  for (int32_t i = 0; i < count; ++i) {
    uint32_t at = offset + uint32_t(i);
    if (undoPos_ >= 0) records_[size_t(undoPos_)] = {at, image[at]};
    image[at] = bytes[i];
    ++undoPos_;
  }
  redoTop_ = undoPos_;
  fileChanged_ = true;
  return ChangeResult::Done;
}

void TUndoHistory::dropOldest(int32_t count) {
  std::move(records_.begin() + count, records_.begin() + undoPos_, records_.begin());
  undoPos_ -= count;
  savedUndoPos_ -= count;
}

bool TUndoHistory::swapRecord(uint8_t* image, uint32_t size, int32_t index, TUndoStep& step) {
  TUndoRecord& r = records_[size_t(index)];
  if (!image || r.fileOffset >= size) return false;
  step.done = true;
  step.fileOffset = r.fileOffset;
  step.before = image[r.fileOffset];
  step.after = r.byte;
  image[r.fileOffset] = r.byte;
  r.byte = step.before;
  return true;
}

TUndoStep TUndoHistory::undo(uint8_t* image, uint32_t size) {
  TUndoStep step;
  if (undoPos_ <= 0 || !swapRecord(image, size, undoPos_ - 1, step)) return step;
  --undoPos_;
  followSavedState();
  return step;
}

TUndoStep TUndoHistory::redo(uint8_t* image, uint32_t size) {
  TUndoStep step;
  if (undoPos_ >= redoTop_ || !swapRecord(image, size, undoPos_, step)) return step;
  ++undoPos_;
  followSavedState();
  return step;
}

void TUndoHistory::saved(bool keepUndo) {
  if (!keepUndo) {
    reset();
    return;
  }
  savedUndoPos_ = undoPos_;
  savedReachable_ = true;
  fileChanged_ = false;
}

void TUndoHistory::reset() {
  undoPos_ = redoTop_ = 0;
  savedUndoPos_ = 0;
  savedReachable_ = true;
  fileChanged_ = false;
}

void TUndoHistory::markChanged() {
  fileChanged_ = true;
  savedReachable_ = false;
}

bool cursorLowNibbleAfter(const TUndoStep& step, uint32_t cursorState) {
  return step.done && cursorState != 2 && step.before != step.after && (step.before >> 4) == (step.after >> 4);
}

uint32_t topOffsetAfterUndo(uint32_t offset, uint32_t topOffset, bool hexMode, uint32_t lastLineOffset,
                            uint32_t lineSlots) {
  const int64_t row = int64_t(offset & ~0xFu);
  const int64_t phase = topOffset % 16;
  int64_t top = topOffset;
  if (offset < topOffset)
    top = row - 16 + phase;
  else if (!hexMode && lastLineOffset < offset)
    top = row - 16;
  else if (hexMode && int64_t(offset) > int64_t(topOffset) + 16 * int64_t(lineSlots) - 16)
    // The byte on the third row from the bottom; on the top row when the
    // window has no more than three rows.
    top = row - std::max<int64_t>(16 * int64_t(lineSlots) - 48, 0) + phase;
  return uint32_t(std::max<int64_t>(top, 0));
}

}  // namespace ryx

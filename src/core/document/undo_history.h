// The byte-change history of the loaded file: every change of the image's
// bytes goes through `change`, which records the replaced bytes; Undo and
// Redo step through the records one byte at a time. The history also knows
// whether the bytes differ from the file last saved or loaded.
#pragma once
#include <cstdint>
#include <vector>

namespace ryx {

struct TUndoRecord {
  uint32_t fileOffset = 0;
  uint8_t byte = 0;  // applied: the value before the change; undone: the value to redo
};

// One byte restored by Undo or Redo.
struct TUndoStep {
  bool done = false;  // false: that side of the history is empty
  uint32_t fileOffset = 0;
  uint8_t before = 0;  // the byte's value before the step
  uint8_t after = 0;   // the value the step wrote
};

enum class ChangeResult : uint8_t { Done, Refused };

// The message of a refused change (no data, a count below 1, or a range past
// the end of the file).
constexpr const char* kInvalidChangeText = "Invalid ChangeMemory() call";
constexpr const char* kInvalidChangeCaption = "警告!";

class TUndoHistory {
 public:
  static constexpr int32_t kCapacity = 500;

  TUndoHistory() : records_(kCapacity) {}

  // Writes count bytes at offset into the image of `size` bytes and records
  // the bytes they replace. Refused, changing nothing, for an invalid call.
  ChangeResult change(uint8_t* image, uint32_t size, uint32_t offset, const uint8_t* bytes,
                      int32_t count);
  // Reverts the newest applied byte; nothing when there is none.
  TUndoStep undo(uint8_t* image, uint32_t size);
  // Applies the oldest undone byte again; nothing when there is none.
  TUndoStep redo(uint8_t* image, uint32_t size);

  // The file was written: the current bytes are the saved ones. With
  // keepUndo the history stays usable across the save, else it is discarded.
  void saved(bool keepUndo);
  // A new file was loaded: no history, nothing changed.
  void reset();
  // The bytes were changed outside the history (the tracer's guest writes):
  // the file is changed and the saved state can no longer be reached by
  // undoing or redoing.
  void markChanged();

  bool canUndo() const { return undoPos_ > 0; }
  bool canRedo() const { return undoPos_ < redoTop_; }
  bool fileChanged() const { return fileChanged_; }
  int32_t undoPos() const { return undoPos_; }
  int32_t redoTop() const { return redoTop_; }
  int64_t savedUndoPos() const { return savedUndoPos_; }

 private:
  void dropOldest(int32_t count);
  bool swapRecord(uint8_t* image, uint32_t size, int32_t index, TUndoStep& step);
  void followSavedState() { fileChanged_ = !savedReachable_ || undoPos_ != savedUndoPos_; }

  std::vector<TUndoRecord> records_;
  int32_t undoPos_ = 0;       // records 0 .. undoPos_-1 can be undone, newest last
  int32_t redoTop_ = 0;       // records undoPos_ .. redoTop_-1 can be redone, oldest first
  int64_t savedUndoPos_ = 0;  // undoPos_ at the last save or load; may fall below 0
  bool savedReachable_ = true;
  bool fileChanged_ = false;
};

// Whether the cursor stands on the low hex digit after an Undo or Redo step:
// in the hex-digit column, when the step changed only the low digit.
bool cursorLowNibbleAfter(const TUndoStep& step, uint32_t cursorState);

// The listing's top offset after Undo or Redo restored the byte at `offset`,
// so that the byte is in view. `lastLineOffset` is where the last visible
// line of the disassembly starts; `lineSlots` the number of visible rows.
uint32_t topOffsetAfterUndo(uint32_t offset, uint32_t topOffset, bool hexMode,
                            uint32_t lastLineOffset, uint32_t lineSlots);

}  // namespace ryx

// The document's history of places to return to: every jump the user makes
// and every call, taken jump and unmatched return the tracer executes. A ring
// of 64 entries, oldest overwritten first; for the tracer it doubles as a
// call stack (a CALL adds its return position, the matching RET removes it).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/message.h"

namespace ryx {

enum ReturnKind : int32_t {
  kReturnCall = 0,
  kReturnJump = 1,
  kReturnGoto = 2,
  kReturnSearch = 3,
  kReturnSection = 4,
  kReturnImports = 5,
  kReturnExports = 6,
  kReturnMenu = 7,
  kReturnString = 8,
  kReturnRet = 9,
};

struct ReturnEntry {
  int32_t kind = 0;
  uint32_t fileOffset = 0;
  uint32_t hexMode = 0;
};

// What the history needs from the document that owns it.
class IReturnView {
 public:
  virtual ~IReturnView() = default;
  // File offset of the first listed line.
  virtual uint32_t topOffset() const = 0;
  virtual bool hexMode() const = 0;
  // The address the listing shows for a file offset, and whether that is a
  // memory address (":" separator) rather than a file offset (" ").
  virtual uint32_t displayAddress(uint32_t fileOffset) const = 0;
  virtual bool virtualOffsets() const = 0;
  // Called after every change (the control bar's gadget repaints).
  virtual void historyChanged() = 0;
};

class TReturnManager {
 public:
  static constexpr uint32_t kCapacity = 64;

  explicit TReturnManager(IReturnView* view = nullptr) : view_(view) {}
  void setView(IReturnView* view) { view_ = view; }

  // fileOffset 0xFFFFFFFF stands for the view's top line.
  void addReturn(int32_t kind, uint32_t fileOffset);
  // The tracer's RET: drops the newest entry at that offset and all newer
  // ones; false when no entry has it.
  bool findReturn(uint32_t fileOffset);
  // Drops the i-th newest entry (0 = newest) and all newer ones and returns
  // it; a bad index empties the history, with the message saying so.
  TResult<ReturnEntry> removeReturnsDownto(uint32_t i);
  void clear();

  uint32_t count() const { return count_; }
  uint32_t head() const { return head_; }
  // Logical entry i: 0 = oldest, count - 1 = newest.
  const ReturnEntry& entry(uint32_t i) const { return entries_[(head_ + i) % kCapacity]; }

  // "调用:\t:00401000" for logical entry i.
  std::string getRetString(uint32_t i) const;
  // The newest entry's text, "没有可用的返回" without one; empty with a
  // message when a buffer of bufferSize characters cannot hold it.
  TResult<std::string> getLastRetString(uint32_t bufferSize) const;
  // One line per entry, newest first, as the drop-down list shows them.
  std::vector<std::string> listLines() const;

  // History record: u8 count, u8 head, the live entries oldest first (each
  // i32 kind, u32 file offset, u32 hex mode).
  void save(std::vector<uint8_t>& out) const;
  // The bytes the record took, nothing on a short read.
  std::optional<size_t> load(const uint8_t* data, size_t size);

 private:
  void changed() { if (view_) view_->historyChanged(); }

  IReturnView* view_;
  ReturnEntry entries_[kCapacity];
  uint8_t count_ = 0;
  uint8_t head_ = 0;
};

}  // namespace ryx

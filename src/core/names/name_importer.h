// Adding names from a worker thread (map, def and project loaders). A name
// that collides with a different one is handed to the user-interface thread
// (the window sends itself message 0x401 and runs the replace dialog); the
// worker never holds the store's lock while it waits for that answer, and while it
// waits for the lock it keeps watching its stop flag.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "core/names/comment_container.h"

namespace ryx {

// The replace dialog's results.
enum TConflictAnswer : int {
  kConflictCancel = 2,
  kConflictReplace = 10,
  kConflictReplaceAlways = 11,
  kConflictSkip = 12,
  kConflictSkipAlways = 13
};

struct TNameConflict {
  uint32_t address = 0;
  std::string oldText;            // a copy: the store may change while the dialog is open
  char* newText = nullptr;        // the imported name, editable by the dialog
  uint32_t newTextCapacity = 0;   // bytes available at newText
};

// Runs on the worker; answers one of TConflictAnswer.
using TConflictHandler = std::function<int(TNameConflict&)>;

class TNameImporter {
 public:
  // Room the dialog gets for an edited name.
  static constexpr uint32_t kNewTextCapacity = 259;

  TNameImporter(TCommentContainer& store, TConflictHandler ask, const std::atomic<bool>* stop = nullptr)
      : store_(store), ask_(std::move(ask)), stop_(stop) {}

  // False when the load must end: the user cancelled or a stop was requested.
  bool importName(uint32_t address, const std::string& name);
  uint32_t mode() const { return mode_; }

 private:
  bool store(uint32_t address, const char* text, uint32_t mode);

  TCommentContainer& store_;
  TConflictHandler ask_;
  const std::atomic<bool>* stop_;
  uint32_t mode_ = TCommentContainer::kAsk;
};

}  // namespace ryx

// The names and comments store: one text per memory address, serving both as
// label name and as comment. Worker threads (map, def and project loaders)
// write it while the user-interface thread reads it; the store's own lock
// guards it.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/project/address_filter.h"
#include "core/project/text_pool.h"

namespace ryx {

struct TComment {
  uint32_t address = 0;
  const char* text = nullptr;  // inside the store's pool, not owned
};

class TCommentContainer {
 public:
  static constexpr uint32_t kNotFound = 0x7FFFFFFF;
  // add's answer when the caller's stop flag was raised while it waited.
  static constexpr uint32_t kStopped = 0xFFFFFFFF;

  enum AddMode : uint32_t {
    kAsk = 0,      // a different text is a conflict: answer index + 1
    kReplace = 1,  // a different text replaces the old one
    kKeep = 2      // a different text is dropped
  };

  using THold = std::unique_lock<std::recursive_timed_mutex>;

  TCommentContainer(int32_t initialCapacity = 50, int32_t delta = 100);

  // 0 when stored, unchanged or kept; index + 1 for a conflict in kAsk mode.
  // With a stop flag, waiting for the lock ends with kStopped once it is set.
  uint32_t add(uint32_t address, const char* text, uint32_t mode,
               const std::atomic<bool>* stop = nullptr);
  // Appends without searching: the caller adds in ascending address order.
  void append(uint32_t address, const char* text);
  void removeAt(uint32_t index);
  // Index of the entry, or kNotFound.
  uint32_t find(uint32_t address);
  // Calls use(text) with the text at an address while the lock is held;
  // false, without the call, when the address has none.
  template <class Use>
  bool withText(uint32_t address, Use&& use) {
    THold hold(lock_);
    settle();  // readers search one array
    const TComment* e = locate(address);
    if (e) use(static_cast<const char*>(e->text));
    return e != nullptr;
  }
  // Holds the lock for a group of calls (re-entrant for this thread).
  THold hold() { return THold(lock_); }
  // Takes the lock only when it is free right now.
  THold tryHold() { return THold(lock_, std::try_to_lock); }
  void reserve(int32_t n);
  void clear();
  char* allocText(const char* text);
  void freeText(const char* text);

  uint32_t count();
  int32_t capacity() const { return capacity_; }

  // A copy of the text at an address, taken under the lock. Unlike withText it
  // never merges the runs, so an importer may ask after every conflict.
  std::optional<std::string> textOf(uint32_t address);
  // The name dialog's edit, applied in one step so that no lock is held while
  // the dialog is open: an empty text removes the name, another replaces or
  // adds it. True when the store changed.
  bool setName(uint32_t address, const std::string& text);
  // Every entry, copied under the lock.
  std::vector<std::pair<uint32_t, std::string>> snapshot();

 private:
  // The entries lie in sorted runs, no address in two of them, each run more
  // than twice the size of the next: a name added out of order starts a run
  // of its own and runs merge as they grow, so a bulk load in any order costs
  // n log n. Index-based calls merge them into one first. The filter spares
  // most lookups of addresses without a name the search through the runs.
  using TRun = std::vector<TComment>;

  TComment* locate(uint32_t address);  // null when the address has none
  // The entry's index once the runs are merged.
  uint32_t indexOf(uint32_t address) const;
  void insertNew(uint32_t address, const char* text);
  void mergeLastRuns();
  void settle();
  uint32_t addLocked(uint32_t address, const char* text, uint32_t mode);

  // Re-entrant for the thread that holds it. Timed, so that a worker waiting
  // for it can still notice a request to stop.
  std::recursive_timed_mutex lock_;
  std::vector<TRun> runs_;
  TAddressFilter filter_;
  TTextPool pool_;
  int32_t initialCapacity_;
  int32_t capacity_;
  int32_t delta_;
};

}  // namespace ryx

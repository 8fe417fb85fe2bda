/*
 * Keeps names as a vector of address/text pairs sorted by address, with the texts held in a
 * TTextPool. A single recursive timed mutex guards both. lowerBound binary-searches the vector,
 * and insertAt keeps it sorted while growing its capacity through reserve. setName and add both
 * end in addLocked. Because the mutex is recursive, setName can take it and then call removeAt,
 * which takes it again. add can stop waiting for the lock when a stop flag is raised.
 */
#include "core/names/comment_container.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace ryx {

namespace {

using Guard = std::lock_guard<std::recursive_timed_mutex>;
constexpr auto kStopPoll = std::chrono::milliseconds(20);

// The pool keeps at most kMaxText characters, so a long text equals its
// stored cut copy: adding the same long name twice is no conflict.
bool sameStoredText(const char* stored, const char* text) {
  return std::strncmp(stored, text, TTextPool::kMaxText) == 0;
}

}  // namespace

TCommentContainer::TCommentContainer(int32_t initialCapacity, int32_t delta)
    : initialCapacity_(std::max(initialCapacity, 1)), capacity_(initialCapacity_), delta_(std::max(delta, 1)) {
  entries_.reserve(size_t(capacity_));
}

uint32_t TCommentContainer::lowerBound(uint32_t address) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), address,
                             [](const TComment& e, uint32_t a) { return e.address < a; });
  return uint32_t(it - entries_.begin());
}

void TCommentContainer::insertAt(uint32_t index, uint32_t address, const char* text) {
  // Growing by at least the current capacity keeps bulk loads linear.
  if (int32_t(entries_.size()) >= capacity_) reserve(capacity_ + std::max(delta_, capacity_));
  entries_.insert(entries_.begin() + index, TComment{address, pool_.allocText(text)});
}

uint32_t TCommentContainer::add(uint32_t address, const char* text, uint32_t mode,
                                const std::atomic<bool>* stop) {
  THold lock(lock_, std::defer_lock);
  if (!stop) {
    lock.lock();
  } else {
    // Waits in 20 ms slices so a waiting thread can notice its stop flag. It then returns kStopped
    // without touching the entries.
    while (!lock.try_lock_for(kStopPoll))
      if (stop->load()) return kStopped;
  }
  return addLocked(address, text, mode);
}

uint32_t TCommentContainer::addLocked(uint32_t address, const char* text, uint32_t mode) {
  if (!text || !*text) return 0;  // an empty text would read as a free slot
  uint32_t i = lowerBound(address);
  if (i == entries_.size() || entries_[i].address != address) {
    insertAt(i, address, text);
    return 0;
  }
  TComment& e = entries_[i];
  // The same stored text, or kKeep, leaves the existing name in place and counts as no conflict.
  if (sameStoredText(e.text, text) || mode == kKeep) return 0;
  // The index plus one is returned so that 0 can keep meaning "done, nothing to ask".
  if (mode == kAsk) return i + 1;
  pool_.freeText(e.text);
  e.text = pool_.allocText(text);
  return 0;
}

void TCommentContainer::append(uint32_t address, const char* text) {
  Guard guard(lock_);
  if (!text || !*text) return;
  insertAt(uint32_t(entries_.size()), address, text);
}

void TCommentContainer::removeAt(uint32_t index) {
  Guard guard(lock_);
  // An index out of range is ignored.
  if (index >= entries_.size()) return;
  pool_.freeText(entries_[index].text);
  entries_.erase(entries_.begin() + index);
}

uint32_t TCommentContainer::find(uint32_t address) {
  Guard guard(lock_);
  uint32_t i = lowerBound(address);
  return i < entries_.size() && entries_[i].address == address ? i : kNotFound;
}

void TCommentContainer::reserve(int32_t n) {
  Guard guard(lock_);
  // A request below the current count is raised to count + delta, so a reserve never drops
  // entries.
  if (n < int32_t(entries_.size())) n = int32_t(entries_.size()) + delta_;
  std::vector<TComment> resized;
  resized.reserve(size_t(n));
  resized.assign(entries_.begin(), entries_.end());
  entries_.swap(resized);
  capacity_ = n;
}

void TCommentContainer::clear() {
  Guard guard(lock_);
  pool_.clear();
  // Swapping with an empty vector frees the storage, which clear() alone would keep.
  std::vector<TComment>().swap(entries_);
  entries_.reserve(size_t(initialCapacity_));
  capacity_ = initialCapacity_;
}

char* TCommentContainer::allocText(const char* text) {
  Guard guard(lock_);
  return pool_.allocText(text);
}

void TCommentContainer::freeText(const char* text) {
  Guard guard(lock_);
  pool_.freeText(text);
}

std::optional<std::string> TCommentContainer::textOf(uint32_t address) {
  std::optional<std::string> text;
  // The optional stays empty unless the callback runs.
  withText(address, [&text](const char* t) { text = t; });
  return text;
}

bool TCommentContainer::setName(uint32_t address, const std::string& text) {
  Guard guard(lock_);
  uint32_t i = lowerBound(address);
  bool present = i < entries_.size() && entries_[i].address == address;
  if (text.empty()) {
    if (present) removeAt(i);
    return present;
  }
  // An unchanged text returns false, so the caller does not mark the project as changed.
  if (present && sameStoredText(entries_[i].text, text.c_str())) return false;
  addLocked(address, text.c_str(), kReplace);
  return true;
}

std::vector<std::pair<uint32_t, std::string>> TCommentContainer::snapshot() {
  Guard guard(lock_);
  std::vector<std::pair<uint32_t, std::string>> out;
  out.reserve(entries_.size());
  // Each text is copied into a std::string, so the result stays valid after the lock is released.
  for (const TComment& e : entries_) out.emplace_back(e.address, e.text);
  return out;
}

}  // namespace ryx

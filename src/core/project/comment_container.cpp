/*
 * Keeps one text per address in sorted runs of entries, with the texts held in a pool, all behind
 * one recursive timed lock. Writers enter through add, append or setName, which either reach
 * insertNew or replace a text in place. insertNew appends to the last run or starts a new one,
 * then merges the tail runs. Readers that need indexes first call settle, which folds every run
 * into one. The address filter gets each inserted address and is rebuilt whenever it is full.
 * locate asks it only once an address falls inside some run's range.
 */
#include "core/project/comment_container.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace ryx {

namespace {

using Guard = std::lock_guard<std::recursive_timed_mutex>;
// Between tries to take the lock, add looks at the caller's stop flag, so a stop is noticed within
// about this time.
constexpr auto kStopPoll = std::chrono::milliseconds(20);

// The pool keeps at most kMaxText characters, so a long text equals its
// stored cut copy: adding the same long name twice is no conflict.
bool sameStoredText(const char* stored, const char* text) {
  return std::strncmp(stored, text, TTextPool::kMaxText) == 0;
}

// The first form orders entries for inplace_merge; the second lets lower_bound search by a bare
// address.
struct TByAddress {
  bool operator()(const TComment& a, const TComment& b) const { return a.address < b.address; }
  bool operator()(const TComment& a, uint32_t address) const { return a.address < address; }
};
constexpr TByAddress byAddress;

}  // namespace

TCommentContainer::TCommentContainer(int32_t initialCapacity, int32_t delta)
    : initialCapacity_(std::max(initialCapacity, 1)), capacity_(initialCapacity_), delta_(std::max(delta, 1)) {}

// Runs are skipped by their first and last address. The filter is asked once, at the first run
// whose range holds the address, so a "certainly absent" answer ends the search. No run is left
// empty, so front and back are valid.
TComment* TCommentContainer::locate(uint32_t address) {
  bool filtered = false;
  for (TRun& run : runs_) {
    if (address < run.front().address || address > run.back().address) continue;
    if (!filtered && !filter_.mayHold(address)) return nullptr;
    filtered = true;
    auto it = std::lower_bound(run.begin(), run.end(), address, byAddress);
    if (it->address == address) return &*it;
  }
  return nullptr;
}

uint32_t TCommentContainer::indexOf(uint32_t address) const {
  size_t index = 0;
  // Each run's lower_bound counts its entries below the address. The sum is the number of entries
  // below it overall, which is its index once the runs merge.
  for (const TRun& run : runs_) index += size_t(std::lower_bound(run.begin(), run.end(), address, byAddress) - run.begin());
  return uint32_t(index);
}

void TCommentContainer::insertNew(uint32_t address, const char* text) {
  // The capacity grows as the entry array's always did; the first run takes
  // it as its room, so that a load in order fills one array.
  const uint32_t n = count();
  // With the defaults 50 and 100: at 50 entries the capacity becomes 150, and at 150 it becomes
  // 300.
  if (int64_t(n) >= capacity_) capacity_ += std::max(delta_, capacity_);
  // The first insert finds an empty filter with room 0. reset(16) asks for 256 bits, which gives
  // four words and room for 16 addresses. The rebuild re-adds every stored address, since the
  // filter has no way to grow in place.
  if (n >= filter_.room()) {  // a fuller filter would answer "may" too often
    filter_.reset(2 * size_t(n) + 16);
    for (const TRun& run : runs_)
      for (const TComment& e : run) filter_.add(e.address);
  }
  filter_.add(address);
  const TComment entry{address, pool_.allocText(text)};
  if (!runs_.empty() && runs_.back().back().address < address) {
    runs_.back().push_back(entry);  // in order: the common case stays one run
  } else {
    runs_.emplace_back();
    if (runs_.size() == 1) runs_.back().reserve(size_t(capacity_));
    runs_.back().push_back(entry);
  }
  while (runs_.size() >= 2 && runs_[runs_.size() - 2].size() <= 2 * runs_.back().size()) mergeLastRuns();
}

void TCommentContainer::mergeLastRuns() {
  TRun& older = runs_[runs_.size() - 2];
  const size_t middle = older.size();
  older.insert(older.end(), runs_.back().begin(), runs_.back().end());
  // Both halves are sorted by address, so one in-place merge leaves the older run sorted.
  std::inplace_merge(older.begin(), older.begin() + ptrdiff_t(middle), older.end(), byAddress);
  runs_.pop_back();
}

void TCommentContainer::settle() {
  while (runs_.size() >= 2) mergeLastRuns();
}

uint32_t TCommentContainer::add(uint32_t address, const char* text, uint32_t mode,
                                const std::atomic<bool>* stop) {
  THold lock(lock_, std::defer_lock);
  if (!stop) {
    lock.lock();
  } else {
    while (!lock.try_lock_for(kStopPoll))
      if (stop->load()) return kStopped;
  }
  return addLocked(address, text, mode);
}

uint32_t TCommentContainer::addLocked(uint32_t address, const char* text, uint32_t mode) {
  if (!text || !*text) return 0;  // an empty text would read as a free slot
  TComment* e = locate(address);
  if (!e) {
    insertNew(address, text);
    return 0;
  }
  // kAsk answers index + 1 so that 0 keeps meaning "nothing to resolve". The index counts the
  // entries below the address across all runs, without merging them.
  if (sameStoredText(e->text, text) || mode == kKeep) return 0;
  if (mode == kAsk) return indexOf(address) + 1;
  // The old pool text is freed before the new one is allocated; the entry keeps its place in its
  // run.
  pool_.freeText(e->text);
  e->text = pool_.allocText(text);
  return 0;
}

void TCommentContainer::append(uint32_t address, const char* text) {
  Guard guard(lock_);
  if (!text || !*text) return;
  insertNew(address, text);
}

void TCommentContainer::removeAt(uint32_t index) {
  Guard guard(lock_);
  settle();
  // After settle there is at most one run, so the index refers to it. An index past its end
  // changes nothing.
  if (runs_.empty() || index >= runs_[0].size()) return;
  TRun& run = runs_[0];
  pool_.freeText(run[index].text);
  run.erase(run.begin() + ptrdiff_t(index));
  // Dropping the emptied run keeps every run non-empty for locate. The filter is not updated, so
  // the removed address may still answer "may" until the search settles it.
  if (run.empty()) runs_.clear();
}

uint32_t TCommentContainer::find(uint32_t address) {
  Guard guard(lock_);
  settle();
  return locate(address) ? indexOf(address) : kNotFound;
}

uint32_t TCommentContainer::count() {
  Guard guard(lock_);
  size_t n = 0;
  for (const TRun& run : runs_) n += run.size();
  return uint32_t(n);
}

void TCommentContainer::reserve(int32_t n) {
  Guard guard(lock_);
  settle();
  const int32_t used = int32_t(std::min<uint32_t>(count(), INT32_MAX));
  if (n < used) n = used + delta_;
  if (!runs_.empty()) {
    TRun resized;
    resized.reserve(size_t(n));
    resized.assign(runs_[0].begin(), runs_[0].end());
    runs_[0].swap(resized);
  }
  capacity_ = n;
}

void TCommentContainer::clear() {
  Guard guard(lock_);
  pool_.clear();
  // Swapping with an empty vector releases the runs' memory too. The emptied filter makes the next
  // insert rebuild it.
  std::vector<TRun>().swap(runs_);
  filter_ = TAddressFilter();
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
  Guard guard(lock_);
  const TComment* e = locate(address);
  return e ? std::optional<std::string>(e->text) : std::nullopt;
}

bool TCommentContainer::setName(uint32_t address, const std::string& text) {
  Guard guard(lock_);
  const TComment* e = locate(address);
  if (text.empty()) {
    // removeAt takes its index from find, which merges the runs first; the same thread re-enters
    // the lock.
    if (e) removeAt(find(address));
    return e != nullptr;
  }
  if (e && sameStoredText(e->text, text.c_str())) return false;
  // Goes through addLocked, not add, with kReplace, so the text replaces an existing one or is
  // added as new.
  addLocked(address, text.c_str(), kReplace);
  return true;
}

std::vector<std::pair<uint32_t, std::string>> TCommentContainer::snapshot() {
  Guard guard(lock_);
  settle();
  std::vector<std::pair<uint32_t, std::string>> out;
  if (runs_.empty()) return out;
  out.reserve(runs_[0].size());
  // After settle the single run is in ascending address order, so the copy is too.
  for (const TComment& e : runs_[0]) out.emplace_back(e.address, e.text);
  return out;
}

}  // namespace ryx

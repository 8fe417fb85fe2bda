/*
 * Answers the listing's questions about names and incoming references. Names are copied from the
 * names store, cut to the caller's buffer. Reference counts and sources come from a snapshot of
 * the jump/call table, whose records the search treats as ordered by target. countTo leaves the
 * index of the target's first record in next_, and sourceTo indexes from that cursor right after
 * its own countTo call.
 */
#include "core/symbols/listing_sources.h"

#include <cstring>

namespace ryx {

bool TStoreNames::findName(uint32_t address, char* out, uint32_t capacity) const {
  // The terminating zero needs a byte, so a zero capacity returns false without asking the store;
  // otherwise the result is the one withText returns.
  if (capacity == 0) return false;
  return store_.withText(address, [out, capacity](const char* text) {
    size_t n = strnlen(text, capacity - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
  });
}

uint32_t TIncomingReferences::first(uint32_t target) const {
  const TJCRefContainer& t = *table_;
  const uint32_t count = t.count();
  // The forward walk is used only when the cursor lies within the table and the record before it
  // is below the target. For example, with next_ 5, record 4 aimed at 0x401000 and 0x401020 asked,
  // the walk starts at 5; asking a lower target falls back to findFirst.
  const bool forward = next_ <= count && (next_ == 0 || t.at(next_ - 1).target < target);
  if (!forward) {
    next_ = t.findFirst(target);
    if (next_ != TJCRefContainer::kNotFound) return next_;
    // On a miss the cursor goes back to the table's start, which keeps the forward check valid for
    // the next call.
    next_ = 0;
    return TJCRefContainer::kNotFound;
  }
  // A few records ahead, else a binary search over the rest.
  uint32_t i = next_;
  for (uint32_t steps = 0; i < count && t.at(i).target < target; ++i) {
    // After eight steps without reaching the target it searches instead. If the target is absent,
    // the break keeps i where the walk stopped, still a valid cursor because every record before
    // it was checked to be below the target.
    if (++steps == 8) {
      const uint32_t rest = t.findFirst(target);
      if (rest != TJCRefContainer::kNotFound) return next_ = rest;
      break;
    }
  }
  next_ = i;  // every record before it is below the target
  return i < count && t.at(i).target == target ? i : TJCRefContainer::kNotFound;
}

uint32_t TIncomingReferences::countTo(uint32_t target) const {
  if (!table_) return 0;
  const uint32_t from = first(target);
  if (from == TJCRefContainer::kNotFound) return 0;
  uint32_t last = from;
  while (last < table_->count() && table_->at(last).target == target) ++last;
  return last - from;
}

uint32_t TIncomingReferences::sourceTo(uint32_t target, uint32_t index) const {
  // countTo leaves next_ on the target's first record, so next_ + index is the index-th source; a
  // busy table or an index past the count gives 0xFFFFFFFF.
  if (!table_ || index >= countTo(target)) return 0xFFFFFFFF;
  return table_->at(next_ + index).source;
}

}  // namespace ryx

/*
 * Holds the jump/call record container with its radix sort and target search, and lookups over the
 * id and import tables. Finished tables are published through mutex-guarded shared pointers, and a
 * null pointer marks a table busy.
 */
#include "core/analysis/ref_tables.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ryx {

// delta is raised to at least 1, so a too-small reserve request still grows past the current
// count.
TJCRefContainer::TJCRefContainer(uint32_t initialCapacity, uint32_t delta)
    : initialCapacity_(initialCapacity), delta_(std::max(delta, 1u)) {
  records_.reserve(initialCapacity_);
}

void TJCRefContainer::add(const TJCRef& r) { records_.push_back(r); }

void TJCRefContainer::reserve(uint32_t n) {
  // A request below the current count reserves count + delta instead: 3000 records, n 10 and delta
  // 1000 reserve 4000.
  if (n < records_.size()) n = uint32_t(records_.size()) + delta_;
  records_.reserve(n);
}

void TJCRefContainer::clear() {
  // Swapping with an empty vector releases the storage, which clear alone would keep.
  std::vector<TJCRef>().swap(records_);
  records_.reserve(initialCapacity_);
}

void TJCRefContainer::removeAt(uint32_t index) {
  if (index < records_.size()) records_.erase(records_.begin() + index);
}

void TJCRefContainer::sort() {
  // A stable radix sort, byte by byte from the source's lowest to the
  // target's highest; a byte all records share needs no pass, nor do the
  // source's bytes when the scan appended the records in source order, as
  // it mostly does.
  auto byteOf = [](const TJCRef& r, int digit) {
    return uint32_t(digit < 4 ? r.source >> (8 * digit) : r.target >> (8 * (digit - 4))) & 0xFF;
  };
  const bool bySource = std::is_sorted(records_.begin(), records_.end(),
                                       [](const TJCRef& a, const TJCRef& b) { return a.source < b.source; });
  std::vector<std::array<uint32_t, 256>> counts(8);
  for (const TJCRef& r : records_)
    for (int d = 0; d < 8; ++d) ++counts[d][byteOf(r, d)];
  std::vector<TJCRef> sorted(records_.size());
  // Passes are stable and take the least significant byte first, so after the four target bytes
  // the records are ordered by target, then by source. Input already in source order starts at the
  // target bytes.
  for (int d = bySource ? 4 : 0; d < 8; ++d) {
    std::array<uint32_t, 256>& at = counts[d];
    if (std::count(at.begin(), at.end(), uint32_t(records_.size())) == 1) continue;
    uint32_t start = 0;
    // Turns the counts into bucket starts: counts 2, 0, 3 become 0, 2, 2.
    for (uint32_t& c : at) start += std::exchange(c, start);
    for (const TJCRef& r : records_) sorted[at[byteOf(r, d)]++] = r;
    // The swapped-out buffer becomes the next pass's output; each pass overwrites every slot.
    records_.swap(sorted);
  }
}

// Needs the table sorted by target; lower_bound gives the first record of equal targets.
uint32_t TJCRefContainer::findFirst(uint32_t target) const {
  auto it = std::lower_bound(records_.begin(), records_.end(), target,
                             [](const TJCRef& r, uint32_t t) { return r.target < t; });
  return it != records_.end() && it->target == target ? uint32_t(it - records_.begin()) : kNotFound;
}

void sortById(TIdRefs& table) {
  std::stable_sort(table.begin(), table.end(), [](const TIdRef& a, const TIdRef& b) { return a.id < b.id; });
}

const TIdRef* findById(const TIdRefs& table, uint32_t id) {
  auto it = std::lower_bound(table.begin(), table.end(), id, [](const TIdRef& r, uint32_t i) { return r.id < i; });
  return it != table.end() && it->id == id ? &*it : nullptr;
}

const TImpRef* findImpRefBySite(const TImpRefs& table, uint32_t offset) {
  // A linear walk over the imports, with a binary search in each ascending use list.
  for (const TImpRef& r : table)
    if (std::binary_search(r.refs.begin(), r.refs.end(), offset)) return &r;
  return nullptr;
}

bool TRefTables::busy(TRefTable t) const {
  std::lock_guard<std::mutex> g(m_);
  switch (t) {
    case TRefTable::JCRefs: return !jc_;
    case TRefTable::ImpRefs: return !imp_;
    case TRefTable::StrRefs: return !str_;
    case TRefTable::MenuRefs: return !menu_;
  }
  return false;
}

void TRefTables::markAllBusy() {
  std::lock_guard<std::mutex> g(m_);
  jc_.reset();
  imp_.reset();
  str_.reset();
  menu_.reset();
}

void TRefTables::publishEmptyForBusy() {
  std::lock_guard<std::mutex> g(m_);
  if (!jc_) jc_ = std::make_shared<TJCRefContainer>();
  if (!imp_) imp_ = std::make_shared<TImpRefs>();
  if (!str_) str_ = std::make_shared<TIdRefs>();
  if (!menu_) menu_ = std::make_shared<TIdRefs>();
}

}  // namespace ryx

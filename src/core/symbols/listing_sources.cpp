#include "core/symbols/listing_sources.h"

#include <cstring>

namespace ryx {

bool TStoreNames::findName(uint32_t address, char* out, uint32_t capacity) const {
  if (capacity == 0) return false;
  return store_.withText(address, [out, capacity](const char* text) {
    size_t n = strnlen(text, capacity - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
  });
}

uint32_t TIncomingReferences::countTo(uint32_t target) const {
  if (!table_) return 0;
  uint32_t first = table_->findFirst(target);
  if (first == TJCRefContainer::kNotFound) return 0;
  uint32_t last = first;
  while (last < table_->count() && table_->at(last).target == target) ++last;
  return last - first;
}

uint32_t TIncomingReferences::sourceTo(uint32_t target, uint32_t index) const {
  uint32_t first = table_ ? table_->findFirst(target) : TJCRefContainer::kNotFound;
  if (first == TJCRefContainer::kNotFound || index >= countTo(target)) return 0xFFFFFFFF;
  return table_->at(first + index).source;
}

}  // namespace ryx

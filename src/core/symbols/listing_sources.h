// The listing's view of the names store and of the jump/call table.
#pragma once
#include <memory>

#include "core/analysis/ref_tables.h"
#include "core/listing/listing_extras.h"
#include "core/names/comment_container.h"

namespace ryx {

class TStoreNames final : public INameSource {
 public:
  explicit TStoreNames(TCommentContainer& store) : store_(store) {}
  bool findName(uint32_t address, char* out, uint32_t capacity) const override;

 private:
  TCommentContainer& store_;
};

// One reader's snapshot of the jump/call table: take one per paint. Busy
// while the scan builds the table. A listing asks about its lines in order,
// so the search starts where the last one ended.
class TIncomingReferences final : public IIncomingReferences {
 public:
  explicit TIncomingReferences(const TRefTables& tables) : table_(tables.JCRefs()) {}
  bool busy() const override { return !table_; }
  uint32_t countTo(uint32_t target) const override;
  uint32_t sourceTo(uint32_t target, uint32_t index) const override;

 private:
  // The first record with that target, or TJCRefContainer::kNotFound.
  uint32_t first(uint32_t target) const;

  std::shared_ptr<const TJCRefContainer> table_;
  mutable uint32_t next_ = 0;  // the first record whose target is not below the last one asked
};

}  // namespace ryx

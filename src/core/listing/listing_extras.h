// What the listing shows between code lines besides the entry and TLS
// markers: the user's names and the incoming jump and call references. Both
// come from stores that callers hand in; null shows nothing.
#pragma once
#include <cstdint>

namespace ryx {

class INameSource {
 public:
  virtual ~INameSource() = default;
  // Copies the name or comment kept for a memory address into out
  // (capacity counts the zero); false when there is none.
  virtual bool findName(uint32_t address, char* out, uint32_t capacity) const = 0;
};

class IIncomingReferences {
 public:
  virtual ~IIncomingReferences() = default;
  // True while the table is being written: it must not be read then.
  virtual bool busy() const = 0;
  // Image offsets of the jumps and calls that lead to `target`, in table order.
  virtual uint32_t countTo(uint32_t target) const = 0;
  virtual uint32_t sourceTo(uint32_t target, uint32_t index) const = 0;
};

struct TListingExtras {
  const INameSource* names = nullptr;
  const IIncomingReferences* references = nullptr;
};

}  // namespace ryx

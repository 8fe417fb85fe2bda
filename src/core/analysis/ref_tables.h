// The four reference tables that the check thread fills: jump and call
// references, import references, and the code that uses the identifiers of
// string-table strings and menu items. All positions are image (file) offsets.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ryx {

using TMInt = uint32_t;

// How an instruction uses an identifier.
enum TUseKind : uint8_t {
  kPlainUse = 0,       // push, mov and others
  kArithmeticUse = 1,  // add, div, imul, rol, sub ...
  kLogicalUse = 2      // and, or, test, xor
};

struct TMIntType {
  uint32_t offset = 0;
  uint8_t kind = kPlainUse;
  bool operator==(const TMIntType& o) const { return offset == o.offset && kind == o.kind; }
};

struct TJCRef {
  uint32_t target = 0;  // where the instruction jumps to or calls
  uint32_t source = 0;  // the jumping or calling instruction
  uint16_t kind = 1;
  bool operator==(const TJCRef& o) const { return target == o.target && source == o.source && kind == o.kind; }
};

class TJCRefContainer {
 public:
  static constexpr uint32_t kNotFound = 0xFFFFFFFF;

  explicit TJCRefContainer(uint32_t initialCapacity = 500, uint32_t delta = 1000);

  void add(const TJCRef& r);
  void reserve(uint32_t n);
  void clear();
  void removeAt(uint32_t index);
  // Ascending by target, then source.
  void sort();
  // Index of the first record with that target in the sorted table, or kNotFound.
  uint32_t findFirst(uint32_t target) const;

  uint32_t count() const { return uint32_t(records_.size()); }
  const TJCRef& at(uint32_t index) const { return records_[index]; }
  const std::vector<TJCRef>& records() const { return records_; }

 private:
  std::vector<TJCRef> records_;
  uint32_t initialCapacity_;
  uint32_t delta_;
};

struct TImpRef {
  uint32_t iatAddress = 0;        // memory address of the import address table slot
  uint32_t moduleNameOffset = 0;
  uint32_t nameOffset = 0;        // hint/name entry + 2, or thunk & 8000FFFFh for an ordinal
  std::vector<TMInt> refs;        // ascending, duplicates kept
  bool operator==(const TImpRef& o) const {
    return iatAddress == o.iatAddress && moduleNameOffset == o.moduleNameOffset && nameOffset == o.nameOffset &&
           refs == o.refs;
  }
};

// A string-table string or a menu item, and the code that uses its identifier.
struct TIdRef {
  uint32_t id = 0;
  uint32_t textOffset = 0;  // string: its length word; menu item: its UTF-16 text
  std::vector<TMIntType> refs;  // ascending by offset
  bool operator==(const TIdRef& o) const { return id == o.id && textOffset == o.textOffset && refs == o.refs; }
};
using TStrRef = TIdRef;
using TMenuRef = TIdRef;

using TImpRefs = std::vector<TImpRef>;
using TIdRefs = std::vector<TIdRef>;  // kept sorted by id

// Sorts by id; records with the same id keep the order they came in.
void sortById(TIdRefs& table);
// The first record with that id, or null.
const TIdRef* findById(const TIdRefs& table, uint32_t id);
// The first import whose uses contain the offset, or null.
const TImpRef* findImpRefBySite(const TImpRefs& table, uint32_t offset);

enum class TRefTable { JCRefs, ImpRefs, StrRefs, MenuRefs };

// The tables as readers see them. A table is published only once it is
// finished, and never changed afterwards: a reader holds its snapshot for as
// long as it likes. A table that is being built reads as null ("busy"), and
// readers skip it.
class TRefTables {
 public:
  std::shared_ptr<const TJCRefContainer> JCRefs() const { return get(jc_); }
  std::shared_ptr<const TImpRefs> ImpRefs() const { return get(imp_); }
  std::shared_ptr<const TIdRefs> StrRefs() const { return get(str_); }
  std::shared_ptr<const TIdRefs> MenuRefs() const { return get(menu_); }

  bool busy(TRefTable t) const;

  void publish(std::shared_ptr<const TJCRefContainer> t) { set(jc_, std::move(t)); }
  void publish(std::shared_ptr<const TImpRefs> t) { set(imp_, std::move(t)); }
  void publishStrings(std::shared_ptr<const TIdRefs> t) { set(str_, std::move(t)); }
  void publishMenus(std::shared_ptr<const TIdRefs> t) { set(menu_, std::move(t)); }
  // Every table busy: a scan is about to rebuild them.
  void markAllBusy();
  // Empty tables for those still busy (a scan that stopped early).
  void publishEmptyForBusy();

 private:
  template <class T>
  std::shared_ptr<const T> get(const std::shared_ptr<const T>& p) const {
    std::lock_guard<std::mutex> g(m_);
    return p;
  }
  template <class T>
  void set(std::shared_ptr<const T>& p, std::shared_ptr<const T> v) {
    std::lock_guard<std::mutex> g(m_);
    p = std::move(v);
  }

  mutable std::mutex m_;
  std::shared_ptr<const TJCRefContainer> jc_ = std::make_shared<TJCRefContainer>();
  std::shared_ptr<const TImpRefs> imp_ = std::make_shared<TImpRefs>();
  std::shared_ptr<const TIdRefs> str_ = std::make_shared<TIdRefs>();
  std::shared_ptr<const TIdRefs> menu_ = std::make_shared<TIdRefs>();
};

}  // namespace ryx

// Bounded reads of a PE file's resource tree. Every position and size read
// from the tree is checked against the file in 64-bit arithmetic, so no
// value can wrap a check. A hostile tree may point back at itself or share
// directories and data between entries: each type directory is walked once,
// and the entries and data words read in all are bounded by a small
// multiple of the file's size.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>

#include "core/image/scan_image.h"

namespace ryx {

// Why a walk of the tree stopped before its end.
enum class TResourceFault {
  None,
  NoDirectory,    // no resource directory inside the file
  NoEntries,      // the root directory has no entries
  UnexpectedEnd,  // a directory or data entry leaves the file
};

constexpr uint32_t kMenuResourceType = 4;
constexpr uint32_t kStringResourceType = 6;

class TResourceTree {
 public:
  explicit TResourceTree(const TScanImage& image);

  const TScanImage& image() const { return image_; }
  bool valid() const { return root_ != kNoRoot; }
  uint32_t root() const { return root_; }
  bool inside(uint64_t at, uint64_t n) const { return at + n <= image_.size(); }
  uint16_t u16(uint64_t at) const { return image_.u16(at); }
  uint32_t u32(uint64_t at) const { return image_.u32(at); }

  // Number of entries of the directory at `dir`, and the position of entry i.
  uint32_t entryCount(uint64_t dir) const { return uint32_t(u16(dir + 12)) + u16(dir + 14); }
  static uint64_t entry(uint64_t dir, uint32_t i) { return dir + 16 + 8ull * i; }
  // Where an entry's data offset points, relative to the root.
  uint64_t target(uint64_t entry) const { return uint64_t(root_) + (u32(entry + 4) & 0x7FFFFFFF); }
  // A named entry's UTF-16 name (without its length word), at most `limit` units.
  std::u16string entryName(uint64_t entry, size_t limit) const;

  // The file offset and size of the first language's data below a name
  // entry; false when the tree leaves the file or the data's RVA maps to no
  // file position. The size is as the tree says: callers check it.
  bool firstLanguageData(uint64_t nameEntry, uint32_t& offset, uint32_t& size) const;

  // The type directories of the root entries with that id, each once.
  // Stops with the fault when a directory leaves the file or `visit` says so.
  template <class Visit>
  TResourceFault forEachTypeDirectory(uint32_t type, Visit visit) {
    if (!valid()) return TResourceFault::NoDirectory;
    uint32_t n = entryCount(root_);
    if (n == 0) return TResourceFault::NoEntries;
    std::unordered_set<uint64_t> visited;
    for (uint32_t i = 0; i < n && spend(1); ++i) {
      uint64_t e = entry(root_, i);
      if (!inside(e, 8)) return TResourceFault::UnexpectedEnd;
      if (u32(e) != type) continue;
      uint64_t dir = target(e);
      if (!visited.insert(dir).second) continue;
      if (!inside(dir, 16)) return TResourceFault::UnexpectedEnd;
      TResourceFault f = visit(dir);
      if (f != TResourceFault::None) return f;
    }
    return TResourceFault::None;
  }

  // Takes `units` (entries or data words read) from the walk's budget;
  // false once it is used up.
  bool spend(uint64_t units);

 private:
  static constexpr uint32_t kNoRoot = 0xFFFFFFFF;
  const TScanImage& image_;
  uint32_t root_ = kNoRoot;
  uint64_t budget_;
};

}  // namespace ryx

#include "core/analysis/resource_ids.h"

#include <unordered_set>

#include "core/image/image_info.h"
#include "core/image/pe_layout.h"

namespace ryx {
namespace {

constexpr uint32_t kMenuType = 4;
constexpr uint32_t kStringType = 6;
constexpr uint16_t kPopup = 0x10;
constexpr uint16_t kEnd = 0x80;
constexpr size_t kMaxMenuLevels = 9;

// Reads of the resource tree, each checked against the file. A hostile tree
// may point back at itself or share directories and data between entries:
// each type directory is walked once, and the entries and data bytes read
// in all are bounded by a small multiple of the file's size.
class ResourceTree {
 public:
  explicit ResourceTree(const TScanImage& image) : image_(image), budget_(4ull * image.size() + 64) {
    uint32_t rva = image.directoryRva(pe::kResourceDir);
    uint32_t off = rva ? image.rvaToOffset(rva) : kNone;
    if (off != kNone && uint64_t(off) + 0x16 <= image.size()) root_ = off;
  }

  bool valid() const { return root_ != kNone; }
  uint32_t root() const { return root_; }
  bool inside(uint64_t at, uint64_t n) const { return at + n <= image_.size(); }
  uint16_t u16(uint64_t at) const { return image_.u16(at); }
  uint32_t u32(uint64_t at) const { return image_.u32(at); }

  // Number of entries of the directory at `dir`, and the position of entry i.
  uint32_t entryCount(uint64_t dir) const { return uint32_t(u16(dir + 12)) + u16(dir + 14); }
  static uint64_t entry(uint64_t dir, uint32_t i) { return dir + 16 + 8ull * i; }
  // Where an entry's data offset points, relative to the root.
  uint64_t target(uint64_t entry) const { return uint64_t(root_) + (u32(entry + 4) & 0x7FFFFFFF); }

  // The data entry {RVA, size} of the first language below a name entry;
  // false when the tree leaves the file.
  bool firstLanguageData(uint64_t nameEntry, uint32_t& rva, uint32_t& size) const {
    uint64_t languages = target(nameEntry);
    if (!inside(languages, 16 + 8)) return false;
    uint64_t data = target(entry(languages, 0));
    if (!inside(data, 8)) return false;
    rva = u32(data);
    size = u32(data + 4);
    return true;
  }

  // The type directories of the root entries with that id, each once.
  template <class Visit>
  bool forEachTypeDirectory(uint32_t type, Visit visit) {
    std::unordered_set<uint64_t> visited;
    uint32_t n = entryCount(root_);
    for (uint32_t i = 0; i < n && spend(1); ++i) {
      uint64_t e = entry(root_, i);
      if (!inside(e, 8)) return false;
      if (u32(e) != type) continue;
      uint64_t dir = target(e);
      if (!visited.insert(dir).second) continue;
      if (!inside(dir, 16) || !visit(dir)) return false;
    }
    return true;
  }

  // Takes `units` (entries or data words read) from the walk's budget;
  // false once it is used up.
  bool spend(uint64_t units) {
    if (units > budget_) {
      budget_ = 0;
      return false;
    }
    budget_ -= units;
    return true;
  }

 private:
  const TScanImage& image_;
  uint32_t root_ = kNone;
  uint64_t budget_;
};

// Up to 16 counted UTF-16 strings of one block; a string reaching beyond the
// file ends the block.
void readStringBlock(const ResourceTree& tree, uint32_t block, uint64_t at, std::vector<TResourceId>& out) {
  for (uint32_t index = 0; index < 16; ++index) {
    if (!tree.inside(at, 2)) return;
    uint32_t length = tree.u16(at);
    if (!tree.inside(at + 2, 2ull * length)) return;
    if (length) out.push_back({(block - 1) * 16 + index, uint32_t(at)});
    at += 2 + 2ull * length;
  }
}

// Position after the zero unit of the UTF-16 text at `at`, or `end`.
uint64_t skipText(const ResourceTree& tree, uint64_t at, uint64_t end) {
  while (at + 2 <= end && tree.u16(at) != 0) at += 2;
  return at + 2;
}

// Walks one menu template's items, with a stack of the popups' flags.
void readMenu(ResourceTree& tree, uint64_t data, uint32_t size, std::vector<TResourceId>& out) {
  uint32_t headerSize = tree.u16(data + 2);
  if (uint64_t(headerSize) + 4 > size || !tree.spend(size / 2)) return;
  const uint64_t end = data + size;
  std::vector<uint16_t> levels{0};  // the outermost level has no popup
  for (uint64_t at = data + headerSize + 4; at + 2 <= end;) {
    uint16_t flags = tree.u16(at);
    if (flags & kPopup) {
      at = skipText(tree, at + 2, end);
      if (levels.size() >= kMaxMenuLevels) return;
      levels.push_back(flags);
      continue;
    }
    if (at + 4 > end) return;
    int16_t id = int16_t(tree.u16(at + 2));
    if (id == 0) {
      at += 6;  // a separator: flags, id, empty text
    } else {
      out.push_back({uint32_t(int32_t(id)), uint32_t(at + 4)});
      at = skipText(tree, at + 4, end);
    }
    // An item with MF_END closes its level; a popup with MF_END closes its parent's too.
    for (bool closing = flags & kEnd; closing;) {
      closing = levels.back() & kEnd;
      levels.pop_back();
      if (levels.empty()) return;
    }
  }
}

}  // namespace

std::vector<TResourceId> stringTableIds(const TScanImage& image) {
  std::vector<TResourceId> out;
  ResourceTree tree(image);
  if (!tree.valid()) return out;
  tree.forEachTypeDirectory(kStringType, [&](uint64_t dir) {
    uint32_t n = tree.entryCount(dir);
    for (uint32_t i = 0; i < n; ++i) {
      uint64_t e = ResourceTree::entry(dir, i);
      if (!tree.inside(e, 8) || !tree.spend(16)) return false;
      uint32_t block = tree.u32(e);
      if (block == 0) return true;
      uint32_t rva = 0, size = 0;
      if (!tree.firstLanguageData(e, rva, size)) return false;
      uint32_t data = image.rvaToOffset(rva);
      if (data == kNone || size < 10) return false;
      readStringBlock(tree, block, data, out);
    }
    return true;
  });
  return out;
}

std::vector<TResourceId> menuItemIds(const TScanImage& image) {
  std::vector<TResourceId> out;
  ResourceTree tree(image);
  if (!tree.valid()) return out;
  tree.forEachTypeDirectory(kMenuType, [&](uint64_t dir) {
    uint32_t n = tree.entryCount(dir);
    for (uint32_t i = 0; i < n; ++i) {
      uint64_t e = ResourceTree::entry(dir, i);
      if (!tree.inside(e, 8) || !tree.spend(1)) return false;
      uint32_t rva = 0, size = 0;
      if (!tree.firstLanguageData(e, rva, size)) return false;
      uint32_t data = image.rvaToOffset(rva);
      if (data == kNone || uint64_t(data) + size > image.size() || size < 10) return false;
      readMenu(tree, data, size, out);
    }
    return true;
  });
  return out;
}

}  // namespace ryx

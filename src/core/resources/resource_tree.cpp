/*
 * Implements the bounded resource-tree reads: the root is located once, and a budget of four times
 * the file size plus 64 caps the entries and data words any walk may read.
 */
#include "core/resources/resource_tree.h"

#include "core/image/image_info.h"
#include "core/image/pe_layout.h"

namespace ryx {

TResourceTree::TResourceTree(const TScanImage& image) : image_(image), budget_(4ull * image.size() + 64) {
  uint32_t rva = image.directoryRva(pe::kResourceDir);
  uint32_t off = rva ? image.rvaToOffset(rva) : kNone;
  // The root is kept only when 0x16 bytes from it lie in the file; otherwise valid() stays false
  // and every walk reports NoDirectory.
  if (off != kNone && uint64_t(off) + 0x16 <= image.size()) root_ = off;
}

std::u16string TResourceTree::entryName(uint64_t entry, size_t limit) const {
  std::u16string name;
  uint64_t at = uint64_t(root_) + (u32(entry) & 0x7FFFFFFF);
  if (!inside(at, 2)) return name;
  uint64_t length = u16(at);
  for (uint64_t i = 0; i < length && name.size() < limit && inside(at + 2 + 2 * i, 2); ++i)
    name.push_back(char16_t(u16(at + 2 + 2 * i)));
  return name;
}

bool TResourceTree::firstLanguageData(uint64_t nameEntry, uint32_t& offset, uint32_t& size) const {
  uint64_t languages = target(nameEntry);
  if (!inside(languages, 16 + 8)) return false;
  uint64_t data = target(entry(languages, 0));
  if (!inside(data, 8)) return false;
  uint32_t at = image_.rvaToOffset(u32(data));
  size = u32(data + 4);
  if (at == kNone) return false;
  offset = at;
  return true;
}

bool TResourceTree::spend(uint64_t units) {
  // An overdraw empties the budget, so each later spend fails too.
  if (units > budget_) {
    budget_ = 0;
    return false;
  }
  budget_ -= units;
  return true;
}

}  // namespace ryx

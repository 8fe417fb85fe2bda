/*
 * Backs the name dialog and the name loaders. TNameEdit copies the old name when the dialog opens
 * and applies the change through setName at OK. The two free functions convert between file
 * offsets and store addresses by file kind, and copyEditedName fills a caller's buffer.
 */
#include "core/names/name_edit.h"

#include <algorithm>
#include <cstring>

namespace ryx {

namespace {

// Files without an MZ header are shown at this memory address.
constexpr uint32_t kPlainFileBase = 0x200000;

}  // namespace

TNameEdit::TNameEdit(TCommentContainer& store, uint32_t address) : store_(store), address_(address) {
  std::optional<std::string> old = store.textOf(address);
  found_ = old.has_value();
  oldText_ = old.value_or("");
}

bool TNameEdit::apply(const std::string& field) {
  // The field is cut first, so a longer field is compared and stored by its first 258 characters
  // only.
  std::string text = field.substr(0, kNameFieldChars);
  if (text == oldText_) return false;
  return store_.setName(address_, text);
}

uint32_t nameAddressOf(const TImageInfo& image, uint32_t offset) {
  if (offset >= image.fileSize) return kNone;
  if (image.isPE) return image.offsetToAddress(offset);
  if (image.isMZ) return offset;
  // In a file without an MZ header, offset 0x10 becomes 0x200010.
  return offset + kPlainFileBase;
}

uint32_t nameOffsetOf(const TImageInfo& image, uint32_t address) {
  uint32_t offset = kNone;
  if (image.isPE)
    offset = image.rvaToOffset(address - image.imageBase, true);
  else if (image.isMZ)
    offset = address;
  else if (address >= kPlainFileBase)
    offset = address - kPlainFileBase;
  // Each result is checked against the file size, so in a plain file an address below
  // kPlainFileBase yields kNone.
  return offset < image.fileSize ? offset : kNone;
}

void copyEditedName(const std::string& edited, char* buffer, uint32_t capacity) {
  if (!buffer || capacity == 0) return;
  // One byte is kept for the NUL: capacity 4 with "abcdef" yields "abc".
  size_t n = std::min<size_t>(edited.size(), capacity - 1);
  std::memcpy(buffer, edited.data(), n);
  buffer[n] = '\0';
}

}  // namespace ryx

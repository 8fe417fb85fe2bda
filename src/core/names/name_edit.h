// What the name dialog and the replace dialog decide: the edit of one
// address's name, the store's address of a listing byte and back, and the
// edited name handed to a loader. The name dialog holds no lock while it is
// open: a loader thread that adds names meanwhile may wait for
// the user-interface thread (the replace dialog), so the old text is copied
// under the store's lock when the dialog opens and the edit is applied under it at OK.
#pragma once
#include <cstdint>
#include <string>

#include "core/image/image_info.h"
#include "core/names/comment_container.h"

namespace ryx {

// Characters the dialog takes from its field.
constexpr size_t kNameFieldChars = 258;

class TNameEdit {
 public:
  TNameEdit(TCommentContainer& store, uint32_t address);

  // Whether the address had a name when the dialog opened (the edit caption).
  bool found() const { return found_; }
  const std::string& oldText() const { return oldText_; }

  // OK with the field's text: an empty text removes the name, another sets
  // it. A text left as the dialog showed it changes nothing, so a name a
  // loader stored meanwhile survives. True when the store changed: the
  // project has changed.
  bool apply(const std::string& field);

 private:
  TCommentContainer& store_;
  uint32_t address_;
  bool found_;
  std::string oldText_;
};

// The names store's key of a file offset: the byte's memory address (image
// base plus RVA in a PE file, the offset in a DOS file, offset + 0x200000 in
// a file without an MZ header). kNone when the byte has no address.
uint32_t nameAddressOf(const TImageInfo& image, uint32_t offset);
// The file offset of a name's address; kNone when it lies outside the file.
uint32_t nameOffsetOf(const TImageInfo& image, uint32_t address);

// The replace dialog's "replace": the edited name into the importer's buffer,
// cut to fit with its terminating NUL.
void copyEditedName(const std::string& edited, char* buffer, uint32_t capacity);

}  // namespace ryx

/*
 * Adds imported names to the comment store one at a time. When the store answers a conflict, the
 * handler is asked, and its answer may switch mode_ so that later conflicts are settled without
 * asking again.
 */
#include "core/names/name_importer.h"

#include <algorithm>
#include <vector>

namespace ryx {

bool TNameImporter::store(uint32_t address, const char* text, uint32_t mode) {
  return store_.add(address, text, mode, stop_) != TCommentContainer::kStopped;
}

bool TNameImporter::importName(uint32_t address, const std::string& name) {
  uint32_t result = store_.add(address, name.c_str(), mode_, stop_);
  if (result == TCommentContainer::kStopped) return false;
  // An answer of 0 from add means the name went in; any other answer besides kStopped is treated
  // as a conflict below.
  if (result == 0) return true;

  // The zero-filled buffer holds at least kNewTextCapacity bytes, so the dialog can lengthen the
  // name in place; a 10-character name still gets 259 bytes.
  std::vector<char> buffer(std::max<size_t>(name.size() + 1, kNewTextCapacity), 0);
  name.copy(buffer.data(), name.size());
  TNameConflict conflict;
  conflict.address = address;
  // The entry may have gone since add answered; then the name simply goes in.
  conflict.oldText = store_.textOf(address).value_or("");
  if (conflict.oldText.empty()) return store(address, name.c_str(), TCommentContainer::kReplace);
  conflict.newText = buffer.data();
  conflict.newTextCapacity = uint32_t(buffer.size());

  switch (ask_ ? ask_(conflict) : kConflictSkip) {
    case kConflictReplace:
      // Puts a zero in the last byte in case the dialog filled the whole buffer without ending the
      // text.
      buffer.back() = 0;
      return store(address, buffer.data(), TCommentContainer::kReplace);
    case kConflictReplaceAlways:
      mode_ = TCommentContainer::kReplace;
      return store(address, name.c_str(), TCommentContainer::kReplace);
    case kConflictSkipAlways:
      mode_ = TCommentContainer::kKeep;
      return true;
    case kConflictCancel:
      return false;
    default:  // skip
      return true;
  }
}

}  // namespace ryx

// Exported functions become names when a file is loaded.
#pragma once

namespace ryx {

class TImageInfo;
class TCommentContainer;

// Names every exported function of a parsed PE image in the store, replacing
// texts that are already there: its name, or "ORD: %.4X" (ordinal) when it
// has none. An unreadable name ends the walk, keeping what was stored.
void exportNamesToStore(const TImageInfo& image, TCommentContainer& store);

}  // namespace ryx

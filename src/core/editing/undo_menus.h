// The Undo and Redo entries of the menu bar: there only while they can be
// used, Undo before Redo, both before the About entry.
#pragma once
#include "core/document/image_menus.h"

namespace ryx {

constexpr const char* kUndoMenuText = "恢复";
constexpr const char* kRedoMenuText = "再做";

// Inserts or removes the two entries so the bar holds exactly those that can
// be used; redraws the bar when it changed.
void updateUndoMenus(IMenuBar& bar, bool canUndo, bool canRedo);

}  // namespace ryx

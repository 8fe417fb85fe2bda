#include "core/editing/undo_menus.h"

#include "core/document/command_ids.h"

namespace ryx {
namespace {

// Puts the entry in front of `before` (or at the end without it), or takes it out.
bool showEntry(IMenuBar& bar, const TMenuEntry& entry, bool shown, uint32_t before) {
  const bool present = bar.positionOf(entry.command) >= 0;
  if (present == shown) return false;
  if (shown)
    bar.insertItem(bar.positionOf(before), entry);
  else
    bar.deleteItem(entry.command);
  return true;
}

}  // namespace

void updateUndoMenus(IMenuBar& bar, bool canUndo, bool canRedo) {
  bool changed = showEntry(bar, {CM_REDO, kRedoMenuText}, canRedo, CM_ABOUT);
  changed |= showEntry(bar, {CM_UNDO, kUndoMenuText}, canUndo, canRedo ? CM_REDO : CM_ABOUT);
  if (changed) bar.redraw();
}

}  // namespace ryx

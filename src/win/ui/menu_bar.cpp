/*
 * Carries out IMenuBar's edits on the Win32 menu of one frame window. Positions are found by
 * command id, either on the bar itself or inside its popups. Entries are inserted, deleted or
 * rewritten by position or by id, with their UTF-8 text converted to UTF-16 by Wide. The
 * position-based calls rely on positions that are still current, so a lookup must come after any
 * edit that shifts the bar. None of these edits repaint the bar until redraw is called.
 */
#include "win/ui/menu_bar.h"

#include "win/ui/text_convert.h"

namespace ryx::win {

// Without a bar the count is 0, so the result is -1, the same as when no top-level item has this
// id.
int TMenuBarEditor::positionOf(uint32_t command) const {
  for (int i = 0, n = bar_ ? GetMenuItemCount(bar_) : 0; i < n; ++i)
    if (GetMenuItemID(bar_, i) == command) return i;
  return -1;
}

// GetMenuState by command also searches nested submenus, so this returns the first top-level popup
// holding the id at any depth; UINT(-1) is its not-found answer.
int TMenuBarEditor::popupHolding(uint32_t command) const {
  for (int i = 0, n = bar_ ? GetMenuItemCount(bar_) : 0; i < n; ++i) {
    HMENU popup = GetSubMenu(bar_, i);
    if (popup && GetMenuState(popup, command, MF_BYCOMMAND) != UINT(-1)) return i;
  }
  return -1;
}

void TMenuBarEditor::insertItem(int position, const TMenuEntry& e) {
  InsertMenuW(bar_, UINT(position), MF_BYPOSITION | MF_STRING, e.command, Wide(e.text).c_str());
}

void TMenuBarEditor::deleteItem(uint32_t command) { DeleteMenu(bar_, command, MF_BYCOMMAND); }

// The popup is filled before it is inserted so it appears complete; once attached, the bar owns
// the handle.
void TMenuBarEditor::insertPopup(int position, const std::string& text, const std::vector<TMenuEntry>& items) {
  HMENU popup = CreatePopupMenu();
  for (const TMenuEntry& e : items) AppendMenuW(popup, MF_STRING, e.command, Wide(e.text).c_str());
  InsertMenuW(bar_, UINT(position), MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
              Wide(text).c_str());
}

// DeleteMenu also destroys the popup at that position, so any handle earlier taken from
// Popup(position) is no longer valid.
void TMenuBarEditor::deletePopup(int position) { DeleteMenu(bar_, UINT(position), MF_BYPOSITION); }

void TMenuBarEditor::insertPopupItem(int popup, int position, const TMenuEntry& e) {
  InsertMenuW(Popup(popup), UINT(position), MF_BYPOSITION | MF_STRING, e.command, Wide(e.text).c_str());
}

void TMenuBarEditor::appendPopupItem(int popup, const TMenuEntry& e) {
  AppendMenuW(Popup(popup), MF_STRING, e.command, Wide(e.text).c_str());
}

void TMenuBarEditor::deletePopupItem(int popup, uint32_t command) {
  DeleteMenu(Popup(popup), command, MF_BYCOMMAND);
}

void TMenuBarEditor::enableSubmenu(int popup, int index, bool enabled) {
  EnableMenuItem(Popup(popup), UINT(index), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

// Rewrites entry item of the submenu found at index inside popup; when that entry has no submenu,
// nothing changes.
void TMenuBarEditor::setSubmenuItem(int popup, int index, int item, const TMenuEntry& e, bool enabled) {
  HMENU sub = GetSubMenu(Popup(popup), index);
  if (!sub) return;
  ModifyMenuW(sub, UINT(item), MF_BYPOSITION | MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), e.command,
              Wide(e.text).c_str());
}

// The edits above change the menu data only; the bar is repainted here.
void TMenuBarEditor::redraw() { DrawMenuBar(frame_); }

}  // namespace ryx::win

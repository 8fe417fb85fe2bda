// The image-menu edits carried out on a window's menu bar.
#pragma once
#include <windows.h>

#include "core/document/image_menus.h"

namespace ryx::win {

// Applies the edits to the menu that the frame had when this editor was built; a menu set on the
// frame later is not seen, and a frame without a menu leaves bar_ null.
class TMenuBarEditor : public IMenuBar {
 public:
  explicit TMenuBarEditor(HWND frame) : frame_(frame), bar_(GetMenu(frame)) {}

  int positionOf(uint32_t command) const override;
  int popupHolding(uint32_t command) const override;
  void insertItem(int position, const TMenuEntry& entry) override;
  void deleteItem(uint32_t command) override;
  void insertPopup(int position, const std::string& text, const std::vector<TMenuEntry>& items) override;
  void deletePopup(int position) override;
  void insertPopupItem(int popup, int position, const TMenuEntry& entry) override;
  void appendPopupItem(int popup, const TMenuEntry& entry) override;
  void deletePopupItem(int popup, uint32_t command) override;
  void enableSubmenu(int popup, int index, bool enabled) override;
  void setSubmenuItem(int popup, int index, int item, const TMenuEntry& entry, bool enabled) override;
  void redraw() override;

 private:
  // Null when there is no bar or when the top-level entry at position is not a popup.
  HMENU Popup(int position) const { return bar_ ? GetSubMenu(bar_, position) : nullptr; }
  HWND frame_;
  HMENU bar_;
};

}  // namespace ryx::win

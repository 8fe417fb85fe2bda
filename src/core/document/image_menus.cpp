/*
 * Decides which image-dependent menu entries to show and applies the edits through IMenuBar. Each
 * entry is inserted or deleted only when its need differs from what TImageMenuState records, and
 * that state is updated after, so repeating a call for the same image edits nothing. The resources
 * popup is built whole when neither of its items was shown, and edited in place otherwise. The TLS
 * submenu is enabled to match the image, and when it has callbacks all four of its entries are
 * rewritten.
 */
#include "core/document/image_menus.h"

#include <cstdio>

#include "core/document/command_ids.h"

namespace ryx {
namespace {

const TMenuEntry kPropsEntry{CM_IMAGEPROPS, "映像属性(&P)"};
const TMenuEntry kExportsEntry{CM_EXPORTS, "输出表(&E)"};
const TMenuEntry kImportsEntry{CM_IMPORTS, "输入表(&I)"};
const char* const kResourcesPopup = "资源(&R)";
// The popup built whole and the entries added to it later read differently.
const TMenuEntry kResMenuEntry{CM_SHOWRESMENUS, "显示菜单(M)"};
const TMenuEntry kResStringEntry{CM_SHOWRESSTRINGS, "显示字符串(S)"};
const TMenuEntry kResStringAddedEntry{CM_SHOWRESSTRINGS, "显示字串(&S)"};

// Shows or hides one top-level command entry; true when it changed.
bool showItem(IMenuBar& bar, uint32_t& shown, bool needed, int position, const TMenuEntry& entry) {
  // The need is compared against the recorded state, so nothing changes when the two already
  // agree.
  if (needed == (shown != 0)) return false;
  if (needed)
    bar.insertItem(position, entry);
  else
    bar.deleteItem(entry.command);
  shown = needed;
  return true;
}

void updateResourcesPopup(IMenuBar& bar, TImageMenuState& shown, const TImageInfo& image) {
  bool needMenu = image.hasResourceMenus != 0, needString = image.hasResourceStrings != 0;
  bool hadMenu = shown.ResMenuItemShown != 0, hadString = shown.ResStringItemShown != 0;
  if (!hadMenu && !hadString) {
    if (!needMenu && !needString) return;
    std::vector<TMenuEntry> items;
    if (needMenu) items.push_back(kResMenuEntry);
    if (needString) items.push_back(kResStringEntry);
    // The new popup is inserted at the position of the CM_ABOUT entry, ahead of it.
    bar.insertPopup(bar.positionOf(CM_ABOUT), kResourcesPopup, items);
  } else {
    // Found by its content: the undo and redo entries shift positions behind it.
    int popup = bar.popupHolding(hadMenu ? CM_SHOWRESMENUS : CM_SHOWRESSTRINGS);
    if (popup < 0) return;
    if (!needMenu && !needString) {
      bar.deletePopup(popup);
    } else {
      if (needMenu && !hadMenu) bar.insertPopupItem(popup, 1, kResMenuEntry);
      if (!needMenu && hadMenu) bar.deletePopupItem(popup, CM_SHOWRESMENUS);
      if (needString && !hadString) bar.appendPopupItem(popup, kResStringAddedEntry);
      if (!needString && hadString) bar.deletePopupItem(popup, CM_SHOWRESSTRINGS);
    }
  }
  // The state is recorded only on paths that edited the bar or found that it already matches.
  shown.ResMenuItemShown = needMenu;
  shown.ResStringItemShown = needString;
}

}  // namespace

TTlsMenuEntry tlsMenuEntry(const TImageInfo& image, uint32_t index) {
  char text[64];
  // A real callback shows its address and is enabled; for example, index 0 gives "Callback 1 (:"
  // plus the address. Indices past the count are disabled with no address.
  if (index < image.tlsCallbackCount) {
    std::snprintf(text, sizeof text, "Callback %u (:%.8X)", index + 1,
                  image.offsetToAddress(image.tlsCallbackOffsets[index]));
    return {text, true};
  }
  std::snprintf(text, sizeof text, "Callback %u", index + 1);
  return {text, false};
}

TImageMenuChange updateImageMenus(IMenuBar& bar, TImageMenuState& shown, const TImageInfo& image) {
  TImageMenuChange change;
  bool wasShown = shown.PropsItemShown != 0;
  change.propsChanged = showItem(bar, shown.PropsItemShown, image.isPE != 0, kPropsPosition, kPropsEntry);
  // Removed means it changed while it was shown before, so it was taken off the bar.
  change.propsRemoved = change.propsChanged && wasShown;
  showItem(bar, shown.ExportsItemShown, image.hasExports != 0, kPropsPosition + 1, kExportsEntry);
  showItem(bar, shown.ImportsItemShown, image.hasImports != 0,
           kPropsPosition + (shown.ExportsItemShown ? 2 : 1), kImportsEntry);
  updateResourcesPopup(bar, shown, image);

  bool hasCallbacks = image.tlsCallbackCount > 0;
  bar.enableSubmenu(kTraceMenuPosition, kTlsSubmenuIndex, hasCallbacks);
  if (hasCallbacks) {
    // All kTlsMenuEntries (4) slots are rewritten, so entries left from an earlier image are
    // replaced.
    for (uint32_t i = 0; i < kTlsMenuEntries; ++i) {
      TTlsMenuEntry e = tlsMenuEntry(image, i);
      bar.setSubmenuItem(kTraceMenuPosition, kTlsSubmenuIndex, int(i), {CM_TLSCALLBACK1 + i, e.text},
                         e.enabled);
    }
  }
  bar.redraw();
  return change;
}

}  // namespace ryx

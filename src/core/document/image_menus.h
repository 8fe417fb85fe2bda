// The menu-bar entries that depend on the loaded image: image properties,
// exports, imports, the resources popup and the TLS-callback submenu of the
// trace menu. The decisions live here; a menu bar adapter does the edits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/image/image_info.h"

namespace ryx {

struct TMenuEntry {
  uint32_t command = 0;
  std::string text;
};

// The edits updateImageMenus needs, on a menu bar of top-level entries
// (commands and popups), positions counted from 0.
class IMenuBar {
 public:
  virtual ~IMenuBar() = default;
  // Position of the top-level command entry, -1 when absent.
  virtual int positionOf(uint32_t command) const = 0;
  // Position of the top-level popup that holds the command, -1 when none.
  virtual int popupHolding(uint32_t command) const = 0;
  virtual void insertItem(int position, const TMenuEntry& entry) = 0;
  virtual void deleteItem(uint32_t command) = 0;
  virtual void insertPopup(int position, const std::string& text, const std::vector<TMenuEntry>& items) = 0;
  virtual void deletePopup(int position) = 0;
  virtual void insertPopupItem(int popup, int position, const TMenuEntry& entry) = 0;
  virtual void appendPopupItem(int popup, const TMenuEntry& entry) = 0;
  virtual void deletePopupItem(int popup, uint32_t command) = 0;
  // The submenu at `index` inside the top-level popup `popup`.
  virtual void enableSubmenu(int popup, int index, bool enabled) = 0;
  virtual void setSubmenuItem(int popup, int index, int item, const TMenuEntry& entry, bool enabled) = 0;
  virtual void redraw() = 0;
};

// Which image-dependent entries the menu bar holds now.
struct TImageMenuState {
  uint32_t PropsItemShown = 0;
  uint32_t ImportsItemShown = 0;
  uint32_t ExportsItemShown = 0;
  uint32_t ResMenuItemShown = 0;
  uint32_t ResStringItemShown = 0;
};

// Menu-bar layout the image entries are placed in.
constexpr int kTraceMenuPosition = 4;
constexpr int kTlsSubmenuIndex = 5;  // inside the trace menu
constexpr int kPropsPosition = 5;
constexpr int kTlsMenuEntries = 4;   // callbacks named in the submenu

struct TImageMenuChange {
  bool propsRemoved = false;  // the image-information dialogs must close
  bool propsChanged = false;  // the goto dialog must refresh
};

// Brings the bar in line with the parsed image and records what it shows.
TImageMenuChange updateImageMenus(IMenuBar& bar, TImageMenuState& shown, const TImageInfo& image);

// Text and state of entry i (0..3) of the TLS-callback submenu.
struct TTlsMenuEntry {
  std::string text;
  bool enabled = false;
};
TTlsMenuEntry tlsMenuEntry(const TImageInfo& image, uint32_t index);

}  // namespace ryx

// The items of one menu template, normal (version 0) or extended (version
// 1), in their order, with the nesting the popups and last-item flags give.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/image/scan_image.h"

namespace ryx {

// Item flags of normal templates; extended items are mapped onto them.
constexpr uint32_t kMenuGrayed = 0x01;
constexpr uint32_t kMenuInactive = 0x02;
constexpr uint32_t kMenuChecked = 0x08;
constexpr uint32_t kMenuPopup = 0x10;
constexpr uint32_t kMenuBarBreak = 0x20;
constexpr uint32_t kMenuBreak = 0x40;
constexpr uint32_t kMenuLast = 0x80;
constexpr uint32_t kMenuHelp = 0x4000;

struct TMenuItem {
  uint32_t level = 1;       // 1 for the menu bar's items
  uint32_t flags = 0;       // kMenu... bits
  uint32_t id = 0;          // normal templates: the 16-bit id sign-extended
  bool separator = false;
  bool opens = false;       // a popup whose items follow one level deeper
  uint32_t closes = 0;      // levels that end behind this item
  uint32_t textOffset = 0;  // file offset of the UTF-16 text
  uint32_t textUnits = 0;   // its length up to the zero unit or the data's end

  bool popup() const { return (flags & kMenuPopup) != 0; }
  // Items the code can refer to: neither popups nor separators.
  bool hasId() const { return !popup() && !separator; }
};

struct TMenuTemplate {
  bool extended = false;
  std::vector<TMenuItem> items;
};

// The template whose data lies at file offset `data`, `size` bytes inside
// the file. Reads stay inside the data; a template that is cut off, or
// nests popups deeper than eight levels, ends with the items before.
// Empty when the header does not fit.
TMenuTemplate readMenuTemplate(const TScanImage& image, uint32_t data, uint32_t size);

// An item's text.
std::u16string menuItemText(const TScanImage& image, const TMenuItem& item);

}  // namespace ryx

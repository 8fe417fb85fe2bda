#include "core/resources/menu_template.h"

namespace ryx {
namespace {

constexpr uint32_t kMaxLevels = 9;
// Extended items: type and state bits, and the item's own flags word.
constexpr uint32_t kTypeSeparator = 0x800;
constexpr uint32_t kStateGrayed = 0x03;
constexpr uint32_t kStateChecked = 0x08;
constexpr uint16_t kExPopup = 0x01;
constexpr uint16_t kExLast = 0x80;

class TemplateReader {
 public:
  TemplateReader(const TScanImage& image, uint64_t data, uint64_t end) : image_(image), data_(data), end_(end) {}

  TMenuTemplate read(bool extended, uint64_t first) {
    out_.extended = extended;
    levels_.assign(1, 0);  // the menu bar has no popup
    for (uint64_t at = first; at < end_;) {
      TMenuItem item;
      item.level = uint32_t(levels_.size());
      if (!(extended ? readExtended(at, item) : readNormal(at, item))) break;
      if (!place(item)) break;
    }
    return std::move(out_);
  }

 private:
  // flags, [id,] text
  bool readNormal(uint64_t& at, TMenuItem& item) {
    if (at + 2 > end_) return false;
    item.flags = image_.u16(at);
    if (item.popup()) {
      at = text(at + 2, item);
      return true;
    }
    if (at + 4 > end_) return false;
    item.id = uint32_t(int32_t(int16_t(image_.u16(at + 2))));
    if (item.id == 0) {
      item.separator = true;  // flags, id and an empty text
      item.textOffset = uint32_t(at + 4);
      at += 6;
    } else {
      at = text(at + 4, item);
    }
    return true;
  }

  // type, state, id, flags word, text, padding to four bytes, [help id]
  bool readExtended(uint64_t& at, TMenuItem& item) {
    if (at + 14 > end_) return false;
    uint32_t type = image_.u32(at), state = image_.u32(at + 4);
    uint16_t resInfo = image_.u16(at + 12);
    item.id = image_.u32(at + 8);
    item.flags = (type & (kMenuBarBreak | kMenuBreak | kMenuHelp)) | ((state & kStateGrayed) ? kMenuGrayed : 0) |
                 ((state & kStateChecked) ? kMenuChecked : 0) | ((resInfo & kExPopup) ? kMenuPopup : 0) |
                 ((resInfo & kExLast) ? kMenuLast : 0);
    at = text(at + 14, item);
    at = data_ + ((at - data_ + 3) & ~uint64_t(3));
    if (item.popup())
      at += 4;
    else
      item.separator = (type & kTypeSeparator) || (item.id == 0 && item.textUnits == 0);
    return true;
  }

  // Position after the text's zero unit (or the data's end).
  uint64_t text(uint64_t at, TMenuItem& item) {
    item.textOffset = uint32_t(at);
    while (at + 2 <= end_ && image_.u16(at) != 0) at += 2;
    item.textUnits = uint32_t((at - item.textOffset) / 2);
    return at + 2;
  }

  // Opens the popup's level or closes the levels the item ends; false once
  // the menu bar's level has ended.
  bool place(TMenuItem& item) {
    if (item.popup()) {
      if (levels_.size() >= kMaxLevels) return false;
      item.opens = true;
      out_.items.push_back(item);
      levels_.push_back(item.flags);
      return true;
    }
    // An item with the last-item flag closes its level; a popup with it closes its parent's too.
    for (bool closing = item.flags & kMenuLast; closing && !levels_.empty();) {
      closing = levels_.back() & kMenuLast;
      levels_.pop_back();
      ++item.closes;
    }
    out_.items.push_back(item);
    return !levels_.empty();
  }

  const TScanImage& image_;
  const uint64_t data_, end_;
  TMenuTemplate out_;
  std::vector<uint32_t> levels_;  // the flags of the popup that opened each level
};

}  // namespace

TMenuTemplate readMenuTemplate(const TScanImage& image, uint32_t data, uint32_t size) {
  uint64_t end = uint64_t(data) + size;
  if (size < 4 || end > image.size()) return {};
  uint32_t version = image.u16(data), headerSize = image.u16(uint64_t(data) + 2);
  if (uint64_t(headerSize) + 4 > size) return {};
  return TemplateReader(image, data, end).read(version == 1, uint64_t(data) + 4 + headerSize);
}

std::u16string menuItemText(const TScanImage& image, const TMenuItem& item) {
  std::u16string text;
  text.reserve(item.textUnits);
  for (uint32_t i = 0; i < item.textUnits; ++i) text.push_back(char16_t(image.u16(uint64_t(item.textOffset) + 2ull * i)));
  return text;
}

}  // namespace ryx

/*
 * Lists a PE image's menu resources and turns one menu template into resource-script lines.
 * listMenuResources walks the menu type directories through TResourceTree, spending its budget per
 * entry and per data word, and keeps each entry's first-language data. menuScript reads that data
 * with readMenuTemplate and has ScriptWriter collect one line per item and brace, each quoted text
 * cut by the converter to the room left before maxColumn.
 */
#include "core/resources/menu_resources.h"

#include <cstdio>

namespace ryx {
namespace {

constexpr size_t kMaxNameLength = 47;

void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

struct FlagWord {
  uint32_t flag;
  const char* text;
};
const FlagWord kFlagWords[] = {{kMenuGrayed, ", GRAYED"},         {kMenuInactive, ", INACTIVE"},
                               {kMenuChecked, ", CHECKED"},       {kMenuBarBreak, ", MENUBARBREAK"},
                               {kMenuBreak, ", MENUBREAK"},       {kMenuHelp, ", HELP"}};

class ScriptWriter {
 public:
  ScriptWriter(const TTextConverter& convert, size_t maxColumn) : convert_(convert), maxColumn_(maxColumn) {}

  void line(std::string text, bool hasItem = false, uint32_t id = 0) { lines_.push_back({std::move(text), hasItem, id}); }
  // `prefix`, then the converted text in double quotes, the text cut where
  // it would reach the column.
  std::string quoted(std::string prefix, const std::u16string& text) const {
    // The opening quote counts as used: with maxColumn 40 and prefix "  MENUITEM " (11 bytes),
    // room is 28; maxColumn 0 gives SIZE_MAX, so nothing is cut.
    size_t used = prefix.size() + 1;
    size_t room = maxColumn_ ? (maxColumn_ > used ? maxColumn_ - used : 0) : SIZE_MAX;
    return prefix + '"' + convert_(text, room) + '"';
  }
  std::vector<TMenuLine> take() { return std::move(lines_); }

 private:
  const TTextConverter& convert_;
  size_t maxColumn_;
  std::vector<TMenuLine> lines_;
};

std::string itemLine(const TScanImage& image, const TMenuItem& item, bool extended, const ScriptWriter& w) {
  std::string indent(item.level, ' ');
  std::string text;
  char number[48];
  if (item.popup()) {
    text = w.quoted(indent + "POPUP ", menuItemText(image, item));
    // Normal popups carry no id; extended ones show theirs only when it is nonzero.
    if (extended && item.id) {  // extended popups may carry an id of their own
      std::snprintf(number, sizeof number, ", %i", int32_t(item.id));
      text += number;
    }
  } else if (item.separator) {
    text = indent + "MENUITEM SEPARATOR";
  } else {
    text = w.quoted(indent + "MENUITEM ", menuItemText(image, item));
    // Cast to signed, so a normal template's sign-extended id from 0xFFFF prints ", -1", while the
    // hex note below masks it back to 0xFFFF.
    std::snprintf(number, sizeof number, ", %i", int32_t(item.id));
    text += number;
  }
  for (const FlagWord& f : kFlagWords)
    if (item.flags & f.flag) text += f.text;
  if (item.hasId()) {
    std::snprintf(number, sizeof number, " // = 0x%.4X", extended ? item.id : item.id & 0xFFFF);
    text += number;
  }
  return text;
}

}  // namespace

TMenuResources listMenuResources(const TScanImage& image) {
  TMenuResources out;
  TResourceTree tree(image);
  out.fault = tree.forEachTypeDirectory(kMenuResourceType, [&](uint64_t dir) {
    uint32_t n = tree.entryCount(dir);
    for (uint32_t i = 0; i < n; ++i) {
      uint64_t e = TResourceTree::entry(dir, i);
      if (!tree.inside(e, 8) || !tree.spend(1)) return TResourceFault::UnexpectedEnd;
      uint32_t name = tree.u32(e);
      // A zero name field ends this type directory's entries; the walk of further type directories
      // goes on.
      if (name == 0) break;
      TMenuResource menu;
      menu.named = (name & 0x80000000u) != 0;
      if (menu.named)
        menu.name = tree.entryName(e, kMaxNameLength);
      else
        menu.id = name;
      uint32_t data = 0, size = 0;
      // The data is kept only when it lies in the file, holds at least 10 bytes and its size / 2
      // data words fit the budget; otherwise dataOffset stays 0, which menuScript treats as
      // unusable.
      if (tree.firstLanguageData(e, data, size) && tree.inside(data, size) && size >= 10 && tree.spend(size / 2)) {
        menu.dataOffset = data;
        menu.dataSize = size;
      }
      out.menus.push_back(std::move(menu));
    }
    return TResourceFault::None;
  });
  return out;
}

std::string utf8FromUtf16(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // A high surrogate followed by a low one joins into one code point: D83D DE00 gives 0x1F600,
    // written as four UTF-8 bytes.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::string utf8Text(const std::u16string& text, size_t room) {
  std::string out = utf8FromUtf16(text);
  if (out.size() > room) {
    size_t cut = room;
    while (cut > 0 && (uint8_t(out[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    out.resize(cut);
  }
  return out;
}

std::string menuLabel(const TMenuResource& menu, const TTextConverter& convert) {
  if (menu.named) return '"' + convert(menu.name, SIZE_MAX) + '"';
  return std::to_string(int32_t(menu.id));
}

std::vector<TMenuLine> menuScript(const TScanImage& image, const TMenuResource& menu, const TTextConverter& convert,
                                  size_t maxColumn, const std::string& noData) {
  ScriptWriter w(convert, maxColumn);
  TMenuTemplate t;
  if (menu.dataOffset) t = readMenuTemplate(image, menu.dataOffset, menu.dataSize);
  if (!menu.dataOffset || t.items.empty()) {
    w.line(noData);
    return w.take();
  }
  w.line(menuLabel(menu, convert) + (t.extended ? " MENUEX" : " MENU"));
  w.line("{");
  for (const TMenuItem& item : t.items) {
    w.line(itemLine(image, item, t.extended, w), item.hasId(), item.id);
    if (item.opens) w.line(std::string(item.level, ' ') + "{");
    // Closes the levels the item ends, deepest first: a level-3 item closing 2 writes "}" behind
    // two spaces, then behind one.
    for (uint32_t level = item.level; level > item.level - item.closes; --level)
      w.line(std::string(level - 1, ' ') + "}");
  }
  return w.take();
}

}  // namespace ryx

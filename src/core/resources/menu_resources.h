// The menu resources of an image, in directory order, and the resource-script
// text of one of them as the menu viewer shows it:
//
//   1 MENU
//   {
//    POPUP "File"
//    {
//     MENUITEM "Open", 100 // = 0x0064
//     MENUITEM SEPARATOR
//    }
//   }
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/resources/menu_template.h"
#include "core/resources/resource_tree.h"

namespace ryx {

struct TMenuResource {
  bool named = false;
  uint32_t id = 0;           // an identifier entry's id
  std::u16string name;       // a named entry's name (at most 47 characters)
  uint32_t dataOffset = 0;   // its first language's data; 0 when that is unusable
  uint32_t dataSize = 0;
};

struct TMenuResources {
  std::vector<TMenuResource> menus;
  TResourceFault fault = TResourceFault::None;
};

// A menu directory's walk ends at the first entry whose name field is 0,
// or at its entry count.
TMenuResources listMenuResources(const TScanImage& image);

// Turns UTF-16 text into the bytes shown. `room` is how many bytes the line
// may still take (SIZE_MAX: no limit); the text is cut to fit.
using TTextConverter = std::function<std::string(const std::u16string& text, size_t room)>;

// UTF-16 (with its surrogate pairs; a lone surrogate becomes U+FFFD) to
// UTF-8, whole.
std::string utf8FromUtf16(const std::u16string& text);
std::string utf8Text(const std::u16string& text, size_t room);

struct TMenuLine {
  std::string text;
  bool hasItem = false;  // a menu item with an identifier stands on this line
  uint32_t id = 0;
};

// The lines of the menu's script, without line ends; a single line with
// `noData` when its data is unusable. Item texts are cut where they would
// reach `maxColumn` (0: never).
std::vector<TMenuLine> menuScript(const TScanImage& image, const TMenuResource& menu, const TTextConverter& convert,
                                  size_t maxColumn, const std::string& noData);
// How a menu is listed: "NAME" in double quotes or its decimal id.
std::string menuLabel(const TMenuResource& menu, const TTextConverter& convert);

}  // namespace ryx

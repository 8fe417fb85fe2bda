// Texts that come from the file or from users (export and import names,
// resource strings, map, def and project names) may hold the bytes that
// listing text uses as markup. Such texts go through here before they are put
// into a line, so that a hostile file can neither forge click targets nor
// switch colours: the two bytes become plain dots.
#pragma once
#include <string>

namespace ryx {

inline char plainChar(char c) { return c == '\x1E' || c == '\x1F' ? '.' : c; }

inline void makePlain(char* text) {
  for (; *text; ++text) *text = plainChar(*text);
}

inline void makePlain(std::string& text) {
  for (char& c : text) c = plainChar(c);
}

}  // namespace ryx

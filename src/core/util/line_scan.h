// Reading words out of one line of an outside text file (map and def files):
// every position is checked against the line's length.
#pragma once
#include <cctype>
#include <cstdint>
#include <string_view>

namespace ryx {

inline bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The first position at or after i that is not a blank or tab.
inline size_t skipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && isBlankOrTab(s[i])) ++i;
  return i;
}

// Whether `word` stands at `at`, compared without regard to case.
inline bool startsWithNoCase(std::string_view s, size_t at, std::string_view word) {
  if (at > s.size() || s.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(uint8_t(s[at + i])) != std::tolower(uint8_t(word[i]))) return false;
  return true;
}

}  // namespace ryx

// The search dialog's phrase turned into the bytes to look for, by the
// chosen type: a hex or decimal value (little-endian), a list of hex byte
// pairs, or a text as 8-bit or 16-bit characters. A value or byte-list
// phrase with two or more characters that are not digits of its kind is
// taken for a text instead; one with fewer is refused with the type's message.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/ui/message.h"

namespace ryx {

enum SearchType : uint32_t {
  kSearchHexValue = 0,
  kSearchDecimalValue = 1,
  kSearchByteList = 2,
  kSearchAscii = 3,
  kSearchUnicode = 4,
};

// The edit field keeps at most this many characters of a phrase.
constexpr size_t kSearchPhraseLength = 78;

struct TSearchPattern {
  bool refused = false;
  TMessage refusal;      // why, when refused
  SearchType type = kSearchHexValue;  // the type searched (a text after the fall-back)
  std::string phrase;          // the field's text afterwards (a hex value rewritten)
  std::vector<uint8_t> bytes;
  bool foldCase = false;       // letters match in either case
};

// caseSensitive applies to the two text types only.
TSearchPattern buildSearchPattern(const std::string& phrase, SearchType type, bool caseSensitive);

}  // namespace ryx

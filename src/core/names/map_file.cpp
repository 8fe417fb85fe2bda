#include "core/names/map_file.h"

#include <cctype>

#include "core/util/hex_digits.h"
#include "core/util/line_scan.h"

namespace ryx {

bool isMapPublicsHeader(std::string_view line) {
  size_t i = skipBlanks(line, 0);
  if (!startsWithNoCase(line, i, "address")) return false;
  i += 7;
  // "address" is the whole first word.
  if (i < line.size() && !isBlankOrTab(line[i])) return false;
  return startsWithNoCase(line, skipBlanks(line, i), "Publics by Value");
}

bool parseMapEntry(std::string_view line, TMapEntry& out) {
  size_t i = skipBlanks(line, 0);
  if (line.size() - i < 5 || line[i + 4] != ':') return false;
  uint32_t segment = 0;
  for (size_t k = 0; k < 4; ++k) {
    const char c = line[i + k];
    // Segments are written in upper case only.
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    segment = segment << 4 | uint32_t(hexDigitValue(c));
  }
  i += 5;
  out = TMapEntry();
  out.segment = segment;
  for (int v; i < line.size() && (v = hexDigitValue(line[i])) >= 0; ++i, ++out.offsetDigits)
    out.offset = out.offset << 4 | uint32_t(v);
  i = skipBlanks(line, i);
  if (startsWithNoCase(line, i, "idle ")) i = skipBlanks(line, i + 5);
  // A blank ends the name only before another blank, a digit or the end: an
  // inner blank before a letter belongs to it.
  size_t end = i;
  while (end < line.size()) {
    if (isBlankOrTab(line[end])) {
      const size_t next = end + 1;
      if (next >= line.size() || isBlankOrTab(line[next]) || std::isdigit(uint8_t(line[next]))) break;
    }
    ++end;
  }
  out.name = line.substr(i, end - i);
  return true;
}

}  // namespace ryx

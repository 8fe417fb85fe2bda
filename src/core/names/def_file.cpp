/*
 * Recognises module-definition lines by scanning indexes over a string_view: ignored lines, the
 * EXPORTS start, and "NAME @ORDINAL" entries. A parsed name is a view into the line, so it lives
 * only as long as the line's buffer.
 */
#include "core/names/def_file.h"

#include <cctype>

#include "core/util/line_scan.h"

namespace ryx {

bool isDefSkipped(std::string_view line) {
  const size_t i = skipBlanks(line, 0);
  return i == line.size() || line[i] == ';';
}

bool isDefExportsStart(std::string_view line) {
  size_t i = skipBlanks(line, 0);
  // "library" has 7 characters, so "LIBRARY EXPORTS" is accepted as a section start.
  if (startsWithNoCase(line, i, "library")) i = skipBlanks(line, i + 7);
  return startsWithNoCase(line, i, "exports");
}

bool parseDefEntry(std::string_view line, TDefEntry& out) {
  size_t i = skipBlanks(line, 0);
  size_t end = i;
  while (end < line.size() && !isBlankOrTab(line[end])) ++end;
  if (end == i) return false;
  out.name = line.substr(i, end - i);
  i = skipBlanks(line, end);
  if (i >= line.size() || line[i] != '@') return false;
  i = skipBlanks(line, i + 1);
  uint64_t ordinal = 0;
  size_t digits = 0;
  for (; i < line.size() && std::isdigit(uint8_t(line[i])); ++i, ++digits) {
    ordinal = ordinal * 10 + uint32_t(line[i] - '0');
    // Checking after every digit keeps the accumulator small; "4294967296" fails on its last
    // digit.
    if (ordinal > 0xFFFFFFFFull) return false;
  }
  // "@3 NONAME" passes because a blank follows the digits; "@3x" and "@" alone fail.
  if (digits == 0 || (i < line.size() && !isBlankOrTab(line[i]))) return false;
  out.ordinal = uint32_t(ordinal);
  return true;
}

}  // namespace ryx

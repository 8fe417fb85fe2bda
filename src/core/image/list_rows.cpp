/*
 * Orders and searches the dialogs' list rows, comparing texts byte by byte with case folded
 * through tolower.
 */
#include "core/image/list_rows.h"

#include <algorithm>
#include <cctype>

namespace ryx {

int foldedCompare(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    // Returns the folded byte difference, e.g. 'b' against 'A' gives 1.
    if (x != y) return x - y;
  }
  // When one text is a prefix of the other, the shorter one comes first: "ab" before "abc".
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void sortRows(std::vector<TListRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TListRow& a, const TListRow& b) { return foldedCompare(a.text, b.text) < 0; });
}

size_t rowIndexOf(const std::vector<TListRow>& rows, uint32_t data) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].data == data) return i;
  // 0 also means not found, so a miss selects the first row.
  return 0;
}

}  // namespace ryx

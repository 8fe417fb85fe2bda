// Rows of the image dialogs' lists: a text and the number it stands for, in
// the order a sorted list box gives its strings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ryx {

struct TListRow {
  std::string text;
  uint32_t data = 0;
  bool ownText = false;  // the program's own (UTF-8) text, not the file's bytes
};

// Case folded, stable: rows of equal text keep their order.
void sortRows(std::vector<TListRow>& rows);

// Index of the first row whose data matches, else 0.
size_t rowIndexOf(const std::vector<TListRow>& rows, uint32_t data);

// Case-folded comparison of two texts: <0, 0 or >0.
int foldedCompare(const std::string& a, const std::string& b);

}  // namespace ryx

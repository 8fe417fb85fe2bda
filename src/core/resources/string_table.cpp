/*
 * Collects the string-table resources as a list of string records. readStringTable walks each
 * string-type directory through TResourceTree and takes each entry's block number and
 * first-language data. readBlock then records every non-empty counted string of that block with
 * its file offset, and stringText later reads a record's text back from the image.
 */
#include "core/resources/string_table.h"

namespace ryx {
namespace {

// Up to 16 counted strings of one block; a string reaching beyond the file
// ends the block.
void readBlock(const TResourceTree& tree, uint32_t block, uint64_t at, std::vector<TResourceString>& out) {
  // Each string is a 16-bit length word followed by that many UTF-16 units; block 3, index 5 gives
  // id (3-1)*16+5 = 37.
  for (uint32_t index = 0; index < 16; ++index) {
    if (!tree.inside(at, 2)) return;
    uint16_t length = tree.u16(at);
    if (!tree.inside(at + 2, 2ull * length)) return;
    // An empty string still advances the position by 2 bytes but gets no record, so ids can have
    // gaps.
    if (length) out.push_back({(block - 1) * 16 + index, uint32_t(at), length});
    at += 2 + 2ull * length;
  }
}

}  // namespace

TStringTable readStringTable(const TScanImage& image) {
  TStringTable table;
  TResourceTree tree(image);
  table.fault = tree.forEachTypeDirectory(kStringResourceType, [&](uint64_t dir) {
    uint32_t n = tree.entryCount(dir);
    for (uint32_t i = 0; i < n; ++i) {
      uint64_t e = TResourceTree::entry(dir, i);
      // An entry outside the tree, or a failed spend(16), ends the whole walk with UnexpectedEnd.
      if (!tree.inside(e, 8) || !tree.spend(16)) return TResourceFault::UnexpectedEnd;
      uint32_t block = tree.u32(e);
      // Block 0 stops only this directory's loop, which still returns None and keeps the strings
      // already read.
      if (block == 0) break;
      uint32_t data = 0, size = 0;
      if (!tree.firstLanguageData(e, data, size) || size < 10) return TResourceFault::UnexpectedEnd;
      readBlock(tree, block, data, table.strings);
    }
    return TResourceFault::None;
  });
  return table;
}

std::u16string stringText(const TScanImage& image, const TResourceString& s) {
  std::u16string text;
  text.reserve(s.length);
  // The text starts 2 bytes past lengthOffset, behind the length word.
  for (uint32_t i = 0; i < s.length; ++i) text.push_back(char16_t(image.u16(uint64_t(s.lengthOffset) + 2 + 2ull * i)));
  return text;
}

}  // namespace ryx

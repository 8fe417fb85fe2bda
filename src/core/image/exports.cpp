#include "core/image/exports.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/image/image_info.h"
#include "core/image/imports.h"
#include "core/image/pe_layout.h"

namespace ryx {
namespace {

constexpr uint32_t kNoName = 0xFFFFFFFF;

struct ExportDirectory {
  uint32_t base = 0, functionCount = 0, nameCount = 0;
  uint32_t functions = kNone, names = kNone, ordinals = kNone;  // file offsets
};

// The directory, read when it and its three tables lie wholly inside the file.
TExportTables readDirectory(const TImageInfo& image, const ByteReader& file, ExportDirectory& dir) {
  const THeaderFields& h = image.fields;
  // The export entry is read whatever the header's directory count says.
  if (file.size() <= 64 || !h.mzSignature || h.newHeader == 0 || file.size() <= uint64_t(h.newHeader) + 124 ||
      !h.peSignature)
    return TExportTables::NoDirectory;
  uint32_t d = image.rvaToOffset(h.directories[pe::kExportDir].rva, true);
  if (d == kNone || !file.has(d, 40)) return TExportTables::NoDirectory;
  dir.base = file.u32or0(uint64_t(d) + 16);
  dir.functionCount = file.u32or0(uint64_t(d) + 20);
  dir.nameCount = file.u32or0(uint64_t(d) + 24);
  dir.functions = image.rvaToOffset(file.u32or0(uint64_t(d) + 28), true);
  dir.names = image.rvaToOffset(file.u32or0(uint64_t(d) + 32), true);
  dir.ordinals = image.rvaToOffset(file.u32or0(uint64_t(d) + 36), true);
  // Without names, the name and ordinal tables may be absent (RVA 0).
  bool namesFit = dir.nameCount == 0 || (dir.names != kNone && dir.ordinals != kNone &&
                                         file.has(dir.names, 4ull * dir.nameCount) &&
                                         file.has(dir.ordinals, 2ull * dir.nameCount));
  return dir.functions != kNone && file.has(dir.functions, 4ull * dir.functionCount) && namesFit
             ? TExportTables::Read
             : TExportTables::Cut;
}

// For each function index, the first name index whose ordinal points at it:
// one pass instead of a search per function.
std::vector<uint32_t> firstNameOfFunction(const ByteReader& file, const ExportDirectory& dir) {
  std::vector<uint32_t> first(dir.functionCount, kNoName);
  for (uint32_t j = 0; j < dir.nameCount; ++j) {
    uint16_t ordinal = file.u16or0(uint64_t(dir.ordinals) + 2ull * j);
    if (ordinal < dir.functionCount && first[ordinal] == kNoName) first[ordinal] = j;
  }
  return first;
}

// The name of function i: its first name, or its ordinal name when it has
// none; false when the name does not map or runs past the file's end.
bool functionName(const TImageInfo& image, const ByteReader& file, const ExportDirectory& dir, uint32_t nameIndex,
                  uint32_t i, std::string& name) {
  if (nameIndex == kNoName) {
    name = ordinalName(i + dir.base);
    return true;
  }
  uint32_t at = image.rvaToOffset(file.u32or0(uint64_t(dir.names) + 4ull * nameIndex), true);
  if (at == kNone || at >= file.size()) return false;
  const uint8_t* text = file.data() + at;
  const void* zero = std::memchr(text, 0, file.size() - at);
  if (!zero) return false;
  name.assign(reinterpret_cast<const char*>(text), static_cast<const uint8_t*>(zero) - text);
  return true;
}

// Runs read(directory) when the directory and its tables lie in the
// file; else answers why not.
template <class Read>
TExportTables withDirectory(const TImageInfo& image, const ByteReader& file, Read read) {
  ExportDirectory dir;
  const TExportTables state = readDirectory(image, file, dir);
  return state == TExportTables::Read ? read(dir) : state;
}

}  // namespace

std::vector<TExportName> exportedNames(const TImageInfo& image, const ByteReader& file) {
  std::vector<TExportName> named;
  ExportDirectory dir;
  if (readDirectory(image, file, dir) != TExportTables::Read) return named;
  std::vector<uint32_t> firstName = firstNameOfFunction(file, dir);
  for (uint32_t i = 0; i < dir.functionCount; ++i) {
    uint32_t f = file.u32or0(uint64_t(dir.functions) + 4ull * i);
    if (f == 0) continue;
    std::string name;
    if (!functionName(image, file, dir, firstName[i], i, name)) break;
    if (!name.empty()) named.emplace_back(f + image.imageBase, std::move(name));
  }
  // Added in address order, every insertion lands at the end of a store;
  // the stable sort keeps the later of two names for one address winning.
  std::stable_sort(named.begin(), named.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return named;
}

TExportTables exportedOrdinals(const TImageInfo& image, const ByteReader& file, std::vector<TExportOrdinal>& out) {
  out.clear();
  return withDirectory(image, file, [&](const ExportDirectory& dir) {
    for (uint32_t i = 0; i < dir.functionCount; ++i)
      if (uint32_t f = file.u32or0(uint64_t(dir.functions) + 4ull * i)) out.emplace_back(i + dir.base, f);
    // Ordinals ascend with the index unless the base pushes them past 2^32.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return TExportTables::Read;
  });
}

TExportTables exportRows(const TImageInfo& image, const ByteReader& file, std::vector<TListRow>& out) {
  out.clear();
  const TExportTables state = withDirectory(image, file, [&](const ExportDirectory& dir) {
    std::vector<uint32_t> firstName = firstNameOfFunction(file, dir);
    for (uint32_t i = 0; i < dir.functionCount; ++i) {
      uint32_t f = file.u32or0(uint64_t(dir.functions) + 4ull * i);
      if (f == 0) continue;
      TListRow row;
      if (!functionName(image, file, dir, firstName[i], i, row.text)) return TExportTables::Cut;
      row.data = image.rvaToOffset(f, true);
      out.push_back(std::move(row));
    }
    return TExportTables::Read;
  });
  sortRows(out);
  return state;
}

std::string exportAddressText(const TImageInfo& image, uint32_t offset, bool showAddresses) {
  char text[16];
  if (showAddresses)
    std::snprintf(text, sizeof text, ":%.8X", image.offsetToAddress(offset));
  else
    std::snprintf(text, sizeof text, "%.8X", offset);
  return text;
}

}  // namespace ryx

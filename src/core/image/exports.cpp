#include "core/image/exports.h"

#include <algorithm>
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
  uint32_t pe = file.u32or0(pe::kELfanew);
  if (file.size() <= 64 || !file.bytesEqual(0, "MZ", 2) || pe == 0 || file.size() <= uint64_t(pe) + 124 ||
      !file.bytesEqual(pe, "PE", 2))
    return TExportTables::NoDirectory;
  uint32_t d = image.rvaToOffset(file.u32or0(uint64_t(pe) + pe::kDataDirectories + 8 * pe::kExportDir), true);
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

}  // namespace

std::vector<TExportName> exportedNames(const TImageInfo& image) {
  std::vector<TExportName> named;
  TBlockLock lock(image.hImage);
  if (!lock.bytes()) return named;
  ByteReader file(lock.bytes(), image.fileSize);
  ExportDirectory dir;
  if (readDirectory(image, file, dir) != TExportTables::Read) return named;
  std::vector<uint32_t> firstName = firstNameOfFunction(file, dir);
  for (uint32_t i = 0; i < dir.functionCount; ++i) {
    uint32_t f = file.u32or0(uint64_t(dir.functions) + 4ull * i);
    if (f == 0) continue;
    std::string name;
    if (firstName[i] == kNoName) {
      name = ordinalName(i + dir.base);
    } else {
      uint32_t at = image.rvaToOffset(file.u32or0(uint64_t(dir.names) + 4ull * firstName[i]), true);
      if (at == kNone) break;
      const uint8_t* text = file.data() + at;
      const void* zero = std::memchr(text, 0, file.size() - at);
      if (!zero) break;
      name.assign(reinterpret_cast<const char*>(text), static_cast<const uint8_t*>(zero) - text);
    }
    if (!name.empty()) named.emplace_back(f + image.imageBase, std::move(name));
  }
  // Added in address order, every insertion lands at the end of a store;
  // the stable sort keeps the later of two names for one address winning.
  std::stable_sort(named.begin(), named.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return named;
}

TExportTables exportedOrdinals(const TImageInfo& image, std::vector<TExportOrdinal>& out) {
  out.clear();
  TBlockLock lock(image.hImage);
  if (!lock.bytes()) return TExportTables::NoDirectory;
  ByteReader file(lock.bytes(), image.fileSize);
  ExportDirectory dir;
  const TExportTables state = readDirectory(image, file, dir);
  if (state != TExportTables::Read) return state;
  for (uint32_t i = 0; i < dir.functionCount; ++i)
    if (uint32_t f = file.u32or0(uint64_t(dir.functions) + 4ull * i)) out.emplace_back(i + dir.base, f);
  // Ordinals ascend with the index unless the base pushes them past 2^32.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return state;
}

}  // namespace ryx

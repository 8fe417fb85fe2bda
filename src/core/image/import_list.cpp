/*
 * Builds the imports dialog's two lists straight from the file's bytes. importModules walks the
 * 20-byte import descriptors, maps each name RVA to a file offset and, when sorting, merges
 * descriptors with the same module name. importFunctions walks each of a module's lookup tables
 * into rows whose data is a name's file offset or a masked ordinal entry. The keep-order flag
 * stored in the profile chooses between file order and sorted output.
 */
#include "core/image/import_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/image/pe_layout.h"

namespace ryx {
namespace {

constexpr uint32_t kDescriptorSize = 20;

// The zero-terminated text at an offset, cut at the file's end.
std::string textAt(const ByteReader& file, uint64_t at) {
  if (at >= file.size()) return {};
  const char* text = reinterpret_cast<const char*>(file.data() + at);
  // strnlen stops at the file's end when no zero byte follows, so a name in the last bytes is cut
  // there.
  return std::string(text, strnlen(text, size_t(file.size() - at)));
}

// Adds the functions of one lookup table; false when the table does not map.
bool addFunctions(const TImageInfo& image, const ByteReader& file, const TImportDescriptorRef& d,
                  std::vector<TListRow>& rows) {
  const uint32_t lookup = file.u32or0(d.descriptorOffset);
  // A zero lookup-table RVA falls back to the address table RVA at descriptor offset 16, and the
  // error row then names which table failed to map.
  const bool addressTable = lookup == 0;
  const uint32_t rva = addressTable ? file.u32or0(uint64_t(d.descriptorOffset) + 16) : lookup;
  const uint32_t table = image.rvaToOffset(rva, true);
  if (table == kNone) {
    rows.push_back({addressTable ? "<Funcaddrlist 地址错误>" : "<Funcnamelist 地址错误>", kNone, true});
    return false;
  }
  uint32_t v = 0;
  for (uint64_t at = table; file.u32(at, v) && v != 0; at += 4) {
    // Only a top byte of exactly 0x80 counts as an ordinal here; the data keeps the flag and the
    // low 16 bits, e.g. 0x80120005 gives "OZ: 0005" with data 0x80000005.
    if ((v >> 24) == 0x80) {
      char text[16];
      std::snprintf(text, sizeof text, "OZ: %.4X", v & 0xFFFF);
      rows.push_back({text, v & 0x8000FFFFu});
      continue;
    }
    const uint32_t entry = image.rvaToOffset(v, true);
    // The name follows a two-byte hint, so entry + 2 must still fit in 32 bits to serve as the
    // row's data.
    if (entry == kNone || uint64_t(entry) + 2 > 0xFFFFFFFFull)
      rows.push_back({"<地址错误!>", kNone, true});
    else
      rows.push_back({textAt(file, uint64_t(entry) + 2), entry + 2});
  }
  return true;
}

}  // namespace

TImportListState importModules(const TImageInfo& image, const ByteReader& file, bool sorted,
                               std::vector<TImportModuleEntry>& out) {
  out.clear();
  if (!image.isPE) return TImportListState::NotPe;
  // No directory (RVA 0) is no imports, not the file header read as one.
  const uint32_t rva = image.directoryRva(pe::kImportDir);
  const uint32_t dir = rva ? image.rvaToOffset(rva, true) : kNone;
  if (dir == kNone) return TImportListState::BadDirectory;
  for (uint64_t d = dir; file.has(d, kDescriptorSize); d += kDescriptorSize) {
    const uint32_t nameRva = file.u32or0(d + 12);
    if (nameRva == 0) break;
    const uint32_t name = image.rvaToOffset(nameRva, true);
    if (name == kNone) continue;
    const TImportDescriptorRef ref{uint32_t(d), name};
    std::string text = textAt(file, name);
    if (sorted) {
      // The match is exact and case sensitive, though the sort below folds case, so names that
      // differ only in case stay separate entries.
      auto same = std::find_if(out.begin(), out.end(), [&](const TImportModuleEntry& m) { return m.name == text; });
      if (same != out.end()) {
        same->descriptors.push_back(ref);
        continue;
      }
    }
    out.push_back({std::move(text), {ref}});
  }
  if (sorted)
    std::stable_sort(out.begin(), out.end(), [](const TImportModuleEntry& a, const TImportModuleEntry& b) {
      return foldedCompare(a.name, b.name) < 0;
    });
  return TImportListState::Read;
}

std::vector<TListRow> importFunctions(const TImageInfo& image, const ByteReader& file,
                                      const TImportModuleEntry& module, bool sorted) {
  std::vector<TListRow> rows;
  for (const TImportDescriptorRef& d : module.descriptors)
    if (!addFunctions(image, file, d, rows)) break;
  if (sorted) sortRows(rows);
  return rows;
}

// A missing key gives the default 1, so file order is kept unless the profile stores 0.
bool readKeepImportOrder(const IProfile& profile) { return profile.getInt("Dialogs", "KeepOrigImport", 1) != 0; }

void writeKeepImportOrder(IProfile& profile, bool keep) { profile.writeString("Dialogs", "KeepOrigImport", keep ? "1" : "0"); }

}  // namespace ryx

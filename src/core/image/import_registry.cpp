/*
 * Keeps the registry in two sorted vectors, modules by pseudo base and functions by value, so
 * lookups use binary search. readFrom first purges the entries read from the file, keeping the
 * tracer's functions and every module the tracer used, then walks the import descriptors and their
 * lookup tables again. findOrAddModule and resolveImport hand out pseudo bases and addresses from
 * counters that only move forward, so a value given to the tracer is not reused after a re-read.
 * importNameOf and importNameAt turn a value, or an address table slot, back into cut module and
 * function names.
 */
#include "core/image/import_registry.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "core/image/image_info.h"

namespace ryx {
namespace {

constexpr uint32_t kDescriptorSize = 20;
constexpr uint32_t kOrdinalFlag = 0x80000000u;

// The zero-terminated text at `at`, at most kImportNameMax characters, never
// reading past the buffer.
std::string textAt(const ByteReader& file, uint64_t at) {
  std::string out;
  uint8_t c = 0;
  while (out.size() < kImportNameMax && file.u8(at + out.size(), c) && c != 0) out += char(c);
  return out;
}

std::string badNameAddress(uint32_t value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "不合法函数名称地址: %.8X", value);
  return buf;
}

// Writes at most max - 1 characters and a terminator; it needs max of at least 1, which
// importNameOf checks first.
void copyCut(const std::string& text, char* out, uint32_t max) {
  size_t n = std::min<size_t>(text.size(), max - 1);
  text.copy(out, n);
  out[n] = 0;
}

template <class T>
auto findByKey(T& list, uint32_t key, uint32_t (*keyOf)(const typename T::value_type&)) {
  auto it = std::lower_bound(list.begin(), list.end(), key,
                             [keyOf](const typename T::value_type& e, uint32_t k) { return keyOf(e) < k; });
  return it != list.end() && keyOf(*it) == key ? it : list.end();
}

uint32_t baseOf(const TImportedModule& m) { return m.base; }
uint32_t valueOf(const TImportedFunction& f) { return f.value; }

}  // namespace

void TImportRegistry::purgeFileImports() {
  // Removes only the file's functions; a module survives only when the tracer used it, so its base
  // stays valid for the functions the tracer resolved.
  functions_.erase(std::remove_if(functions_.begin(), functions_.end(),
                                  [](const TImportedFunction& f) { return f.fromFile; }),
                   functions_.end());
  modules_.erase(std::remove_if(modules_.begin(), modules_.end(),
                                [](const TImportedModule& m) { return !m.tracerUsed; }),
                 modules_.end());
  // The name map is rebuilt from the kept modules in base order, so emplace keeps the lowest
  // surviving base for each name.
  moduleByName_.clear();
  for (const TImportedModule& m : modules_) moduleByName_.emplace(m.name, m.base);
}

void TImportRegistry::readFrom(const TImageInfo& image, const ByteReader& file) {
  purgeFileImports();
  // The purge has already run by now, so an image without imports or bytes is left with only the
  // tracer's entries.
  if (!image.hasImports || !file.data()) return;
  // Descriptors are read only up to the end of the import section and of the file; a descriptor
  // cut by either one ends the walk.
  const uint64_t descriptorsEnd = std::min<uint64_t>(image.importSectionEnd, image.fileSize);
  // The functions read are sorted in once at the end; a lookup table that
  // several descriptors share is read once.
  std::vector<TImportedFunction> read;
  std::unordered_set<uint32_t> tablesRead;
  for (uint64_t d = image.importDirOffset; d + kDescriptorSize <= descriptorsEnd; d += kDescriptorSize) {
    uint32_t nameRva = file.u32or0(d + 12);
    if (nameRva == 0) break;
    uint32_t nameOffset = image.rvaToOffset(nameRva, true);
    // A name offset of 0 is treated like an unmapped one: this descriptor is skipped, but the walk
    // goes on.
    if (nameOffset == kNone || nameOffset == 0) continue;
    // The module is registered before its table is checked, so a descriptor with a bad table still
    // yields a module.
    uint32_t module = findOrAddModule(textAt(file, nameOffset), false);

    uint32_t lookupRva = file.u32or0(d);
    if (lookupRva == 0) lookupRva = file.u32or0(d + 16);
    uint32_t table = image.rvaToOffset(lookupRva, true);
    // insert fails for a table already read, so descriptors that share one table add its functions
    // only once, under the first descriptor's module.
    if (table == kNone || table == 0 || !tablesRead.insert(table).second) continue;
    // A lookup table may lie in another section than the descriptors: it
    // ends with the raw data of its own section (or the header area).
    const TSection* s = image.sectionByOffset(table);
    uint64_t tableEnd = s ? uint64_t(s->rawPointer) + s->rawSize : uint64_t(image.minRawPointer);
    // A section's raw data may reach past the file's end; the clamp stops the table walk there.
    tableEnd = std::min<uint64_t>(tableEnd, image.fileSize);
    for (uint64_t at = table; at + 4 <= tableEnd; at += 4) {
      uint32_t entry = file.u32or0(at);
      if (entry == 0) break;
      std::string name;
      // Here any entry with the top bit set is an ordinal, unlike importFunctions, which wants a
      // top byte of exactly 0x80.
      if (entry & kOrdinalFlag) {
        name = ordinalName(entry);
      } else {
        uint32_t hint = image.rvaToOffset(entry, true);
        // The name sits two bytes past the hint. A name RVA that does not map shows as the
        // bad-address text, with the entry as 8 hex digits.
        name = hint != kNone && hint != 0 ? textAt(file, uint64_t(hint) + 2) : badNameAddress(entry);
      }
      // The stored value is the raw table entry, which is the same value the address table holds
      // in the file and the one importNameAt reads back.
      read.push_back({entry, module, name.substr(0, kImportNameMax), true});
    }
  }
  // Behind the functions of the same value already there, as addFunction puts them.
  functions_.insert(functions_.end(), read.begin(), read.end());
  // Being stable, the sort puts older entries first among equal values, so findByKey returns the
  // oldest one.
  std::stable_sort(functions_.begin(), functions_.end(),
                   [](const TImportedFunction& a, const TImportedFunction& b) { return a.value < b.value; });
}

uint32_t TImportRegistry::findOrAddModule(const std::string& name, bool tracerUsed) {
  // The first module of that name; a name longer than a kept one never
  // matches its cut copy.
  auto known = moduleByName_.find(name);
  if (known != moduleByName_.end()) {
    // A module the tracer handed out must keep its base across a re-read.
    if (tracerUsed) findByKey(modules_, known->second, baseOf)->tracerUsed = true;
    return known->second;
  }
  // Bases grow by kModuleBaseStep from kFirstModuleBase, so until the counter wraps, upper_bound
  // places each new module last.
  uint32_t base = nextModuleBase_;
  nextModuleBase_ += kModuleBaseStep;
  auto at = std::upper_bound(modules_.begin(), modules_.end(), base,
                             [](uint32_t b, const TImportedModule& e) { return b < e.base; });
  at = modules_.insert(at, TImportedModule{base, name.substr(0, kImportNameMax), tracerUsed});
  moduleByName_.emplace(at->name, base);
  return base;
}

void TImportRegistry::addFunction(uint32_t value, uint32_t moduleBase, const std::string& name, bool fromFile) {
  // upper_bound puts a new function behind any of the same value, which matches the stable sort in
  // readFrom.
  auto at = std::upper_bound(functions_.begin(), functions_.end(), value,
                             [](uint32_t v, const TImportedFunction& e) { return v < e.value; });
  functions_.insert(at, TImportedFunction{value, moduleBase, name.substr(0, kImportNameMax), fromFile});
}

uint32_t TImportRegistry::resolveImport(uint32_t moduleBase, const std::string& name) {
  // The name is matched across every module by a linear scan before moduleBase is checked, and the
  // first match in value order wins.
  for (const TImportedFunction& f : functions_)
    if (f.name == name) return f.value;
  // An unknown module base yields 0 and adds nothing.
  auto module = findByKey(modules_, moduleBase, baseOf);
  if (module == modules_.end()) return 0;
  module->tracerUsed = true;
  // Pseudo addresses step by 19 from kFirstImportAddress, e.g. the second one is 0x0B017397.
  uint32_t value = nextImportAddress_;
  nextImportAddress_ += kImportAddressStep;
  addFunction(value, moduleBase, name, false);
  return value;
}

bool TImportRegistry::importNameOf(const TImageInfo& image, uint32_t value, char* moduleOut, uint32_t moduleMax,
                                   char* nameOut, uint32_t nameMax) const {
  // Zero buffer sizes fail before any write, so copyCut always has room for the terminator.
  if (!image.isPE || !image.hasImports || moduleMax == 0 || nameMax == 0) return false;
  auto function = findByKey(functions_, value, valueOf);
  if (function == functions_.end()) return false;
  auto module = findByKey(modules_, function->moduleBase, baseOf);
  if (module == modules_.end()) return false;
  copyCut(module->name, moduleOut, moduleMax);
  copyCut(function->name, nameOut, nameMax);
  return true;
}

bool TImportRegistry::importNameAt(const TImageInfo& image, const ByteReader& file, uint32_t address, char* moduleOut, uint32_t moduleMax,
                                   char* nameOut, uint32_t nameMax) const {
  // Subtracting the image base turns the memory address into an RVA, then into a file offset; the
  // 4 bytes there are the slot's value as the file holds it.
  uint32_t slot = image.rvaToOffset(address - image.imageBase, true);
  if (slot == kNone) return false;
  uint32_t value = 0;
  if (!file.u32(slot, value)) return false;
  return importNameOf(image, value, moduleOut, moduleMax, nameOut, nameMax);
}

}  // namespace ryx

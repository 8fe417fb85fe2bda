// The import model of TImageInfo: reading the import directory, and the
// lookups that the tracer and the operand annotations use.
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

std::string hexName(const char* format, uint32_t value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

void copyCut(const std::string& text, char* out, uint32_t max) {
  size_t n = std::min<size_t>(text.size(), max - 1);
  text.copy(out, n);
  out[n] = 0;
}

}  // namespace

std::string ordinalName(uint32_t ordinal) { return hexName("ORD: %.4X", ordinal & 0xFFFF); }

void TImageInfo::purgeFileImports() {
  functions.erase(std::remove_if(functions.begin(), functions.end(),
                                 [](const TImportedFunction& f) { return f.fromFile == 1; }),
                  functions.end());
  modules.erase(std::remove_if(modules.begin(), modules.end(),
                               [](const TImportedModule& m) { return m.tracerUsed == 0; }),
                modules.end());
}

void TImageInfo::readImports(const ByteReader& file) {
  const uint64_t descriptorsEnd = std::min<uint64_t>(importSectionEnd, fileSize);
  // The functions read are sorted in once at the end; a lookup table that
  // several descriptors share is read once.
  std::vector<TImportedFunction> read;
  std::unordered_set<uint32_t> tablesRead;
  for (uint64_t d = importDirOffset; d + kDescriptorSize <= descriptorsEnd; d += kDescriptorSize) {
    uint32_t nameRva = file.u32or0(d + 12);
    if (nameRva == 0) break;
    uint32_t nameOffset = rvaToOffset(nameRva, true);
    if (nameOffset == kNone || nameOffset == 0) continue;
    uint32_t module = findOrAddModule(textAt(file, nameOffset), 0);

    uint32_t lookupRva = file.u32or0(d);
    if (lookupRva == 0) lookupRva = file.u32or0(d + 16);
    uint32_t table = rvaToOffset(lookupRva, true);
    if (table == kNone || table == 0 || !tablesRead.insert(table).second) continue;
    // A lookup table may lie in another section than the descriptors: it
    // ends with the raw data of its own section (or the header area).
    const TSection* s = sectionByOffset(table);
    uint64_t tableEnd = s ? uint64_t(s->rawPointer) + s->rawSize : uint64_t(minRawPointer);
    tableEnd = std::min<uint64_t>(tableEnd, fileSize);
    for (uint64_t at = table; at + 4 <= tableEnd; at += 4) {
      uint32_t entry = file.u32or0(at);
      if (entry == 0) break;
      std::string name;
      if (entry & kOrdinalFlag) {
        name = ordinalName(entry);
      } else {
        uint32_t hint = rvaToOffset(entry, true);
        name = hint != kNone && hint != 0 ? textAt(file, uint64_t(hint) + 2)
                                          : hexName("不合法函数名称地址: %.8X", entry);
      }
      read.push_back({entry, module, name.substr(0, kImportNameMax), 1});
    }
  }
  // Behind the functions of the same value already there, as addFunction puts them.
  functions.insert(functions.end(), read.begin(), read.end());
  std::stable_sort(functions.begin(), functions.end(),
                   [](const TImportedFunction& a, const TImportedFunction& b) { return a.value < b.value; });
}

uint32_t TImageInfo::findOrAddModule(const std::string& name, uint32_t tracerUsed) {
  for (TImportedModule& m : modules) {
    if (m.name != name) continue;
    // A module the tracer handed out must keep its base across a re-parse.
    if (tracerUsed) m.tracerUsed = 1;
    return m.base;
  }
  uint32_t base = nextModuleBase;
  nextModuleBase += kModuleBaseStep;
  auto at = std::upper_bound(modules.begin(), modules.end(), base,
                             [](uint32_t b, const TImportedModule& e) { return b < e.base; });
  modules.insert(at, TImportedModule{base, name.substr(0, kImportNameMax), tracerUsed});
  return base;
}

void TImageInfo::addFunction(uint32_t value, uint32_t moduleBase, const std::string& name, uint32_t fromFile) {
  auto at = std::upper_bound(functions.begin(), functions.end(), value,
                             [](uint32_t v, const TImportedFunction& e) { return v < e.value; });
  functions.insert(at, TImportedFunction{value, moduleBase, name.substr(0, kImportNameMax), fromFile});
}

namespace {

template <class T>
auto findByKey(T& list, uint32_t key, uint32_t (*keyOf)(const typename T::value_type&)) {
  auto it = std::lower_bound(list.begin(), list.end(), key,
                             [keyOf](const typename T::value_type& e, uint32_t k) { return keyOf(e) < k; });
  return it != list.end() && keyOf(*it) == key ? it : list.end();
}

uint32_t baseOf(const TImportedModule& m) { return m.base; }
uint32_t valueOf(const TImportedFunction& f) { return f.value; }

}  // namespace

uint32_t TImageInfo::resolveImport(uint32_t moduleBase, const std::string& name) {
  for (const TImportedFunction& f : functions)
    if (f.name == name) return f.value;
  auto module = findByKey(modules, moduleBase, baseOf);
  if (module == modules.end()) return 0;
  module->tracerUsed = 1;
  uint32_t value = nextImportAddress;
  nextImportAddress += kImportAddressStep;
  addFunction(value, moduleBase, name, 0);
  return value;
}

bool TImageInfo::importNameOf(uint32_t value, char* moduleOut, uint32_t moduleMax, char* nameOut,
                              uint32_t nameMax) const {
  if (!isPE || !hasImports || moduleMax == 0 || nameMax == 0) return false;
  auto function = findByKey(functions, value, valueOf);
  if (function == functions.end()) return false;
  auto module = findByKey(modules, function->moduleBase, baseOf);
  if (module == modules.end()) return false;
  copyCut(module->name, moduleOut, moduleMax);
  copyCut(function->name, nameOut, nameMax);
  return true;
}

bool TImageInfo::importNameAt(uint32_t address, char* moduleOut, uint32_t moduleMax, char* nameOut,
                              uint32_t nameMax) const {
  uint32_t slot = rvaToOffset(address - imageBase, true);
  if (slot == kNone) return false;
  uint32_t value = 0;
  {
    TBlockLock lock(hImage);
    if (!ByteReader(lock.bytes(), fileSize).u32(slot, value)) return false;
  }
  return importNameOf(value, moduleOut, moduleMax, nameOut, nameMax);
}

}  // namespace ryx

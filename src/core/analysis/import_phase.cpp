#include "core/analysis/import_phase.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "core/analysis/dword_index.h"
#include "core/image/image_info.h"
#include "core/image/pe_layout.h"

namespace ryx {
namespace {

constexpr uint32_t kDescriptorSize = 20;
constexpr uint32_t kOrdinalFlag = 0x80000000u;

// End of the raw data holding an RVA, the way the section headers map it.
uint64_t holdingRawEnd(const TScanImage& image, uint32_t rva) {
  const std::vector<TScanSection>& s = image.sections();
  if (s.empty()) return 0;
  if (rva < s[0].virtualAddress && rva < s[0].rawPointer) return s[0].rawPointer;
  for (const TScanSection& x : s)
    if (x.virtualAddress <= rva && rva - x.virtualAddress < x.rawSize) return x.rawEnd();
  return 0;
}

// One use of a searched value: the offset recorded for it, and for a jump
// through the value (a thunk) the thunk's own address, searched in turn.
struct Hit {
  uint32_t recorded;
  bool thunk;
  uint32_t thunkAddress;
};

// The values a search may ever look for: the slot addresses, and the
// address of every jump through memory (FF 25), since each may be a thunk.
// All are found in one sweep.
TDwordIndex searchedValues(const TScanImage& image, const std::vector<TImportSlot>& slots,
                           const std::vector<TScanSection>& sections) {
  TDwordIndex values;
  for (const TImportSlot& s : slots) values.insert(s.iatAddress);
  const uint8_t* bytes = image.bytes();
  for (const TScanSection& s : sections) {
    const uint8_t* p = bytes + s.rawPointer;
    const uint8_t* end = bytes + s.rawEnd();
    while (end - p >= 6 && (p = static_cast<const uint8_t*>(std::memchr(p, 0xFF, size_t(end - p - 5))))) {
      if (p[1] == 0x25) values.insert(image.displayAddressOf(uint32_t(p - bytes)));
      ++p;
    }
  }
  return values;
}

Hit classify(const TScanImage& image, TDecodeCache& cache, const TScanSection& s, uint32_t h) {
  const uint8_t* bytes = image.bytes();
  if (h - s.rawPointer < 2) return {h, false, 0};
  if (bytes[h - 2] == 0xFF && bytes[h - 1] == 0x25) return {h - 2, true, image.displayAddressOf(h - 2)};
  return {cache.previous(h), false, 0};
}

// Every hit of every value, in one search per section.
std::vector<std::vector<Hit>> findHits(const TScanImage& image, const TDwordIndex& values,
                                       const std::vector<TScanSection>& sections, TDecodeCache& cache,
                                       const TScanControl& control) {
  std::vector<std::vector<Hit>> hits(values.size());
  const uint8_t* bytes = image.bytes();
  uint64_t total = 0, done = 0;
  for (const TScanSection& s : sections) total += s.rawSize;
  uint32_t found = 0;
  for (const TScanSection& s : sections) {
    // Found by their last byte: the high byte of the image base, rare in code.
    values.highBytes().forEachIn(bytes + s.rawPointer + 3, bytes + s.rawEnd(), [&](const uint8_t* last) {
      if (control.stopped()) return false;
      const uint8_t* p = last - 3;
      if (!values.mayHold(p)) return true;
      uint32_t v = values.find(loadU32(p));
      if (v == TDwordIndex::kAbsent) return true;
      hits[v].push_back(classify(image, cache, s, uint32_t(p - bytes)));
      if (++found % kYieldEveryHits == 0) yieldTimeSlice();
      return true;
    });
    done += s.rawSize;
    control.sectionProgress(permille(done, total));
  }
  return hits;
}

}  // namespace

std::vector<TScanSection> importSearchSections(const TScanImage& image) {
  std::vector<TScanSection> out;
  for (const TScanSection& s : image.sections())
    if (s.isCode() && s.rawPointer < image.size() && s.rawSize < image.size() && image.rawDataInside(s))
      out.push_back(s);
  return eachByteOnce(out);
}

std::vector<TImportSlot> importSlots(const TScanImage& image) {
  std::vector<TImportSlot> slots;
  // No directory (RVA 0) is no imports, not the file header read as one.
  uint32_t rva = image.directoryRva(pe::kImportDir);
  uint32_t dir = rva ? image.rvaToOffset(rva) : kNone;
  if (dir == kNone) return slots;
  const uint64_t end = std::min<uint64_t>(holdingRawEnd(image, rva), image.size());
  // Descriptors repeating a lookup table and its slots add nothing new.
  std::unordered_set<uint64_t> walked;
  for (uint64_t d = dir; d + kDescriptorSize <= end; d += kDescriptorSize) {
    uint32_t name = image.u32(d + 12);
    if (name == 0) break;
    uint32_t firstThunk = image.u32(d + 16);
    uint32_t lookupRva = image.u32(d) ? image.u32(d) : firstThunk;
    uint32_t table = lookupRva ? image.rvaToOffset(lookupRva) : kNone;
    if (table == kNone || !walked.insert(uint64_t(table) << 32 | firstThunk).second) continue;
    uint32_t moduleName = image.rvaToOffset(name);
    uint32_t slot = firstThunk + image.imageBase();
    // A lookup table ends with the raw data of the section holding it.
    const uint64_t tableEnd = std::min<uint64_t>(holdingRawEnd(image, lookupRva), image.size());
    for (uint64_t at = table; at + 4 <= tableEnd; at += 4, slot += 4) {
      uint32_t thunk = image.u32(at);
      if (thunk == 0) break;
      if (thunk & kOrdinalFlag) {
        slots.push_back({slot, moduleName, thunk & 0x8000FFFFu});
        continue;
      }
      uint32_t hintName = image.rvaToOffset(thunk);
      if (hintName != kNone) slots.push_back({slot, moduleName, hintName + 2});
    }
  }
  return slots;
}

TImpRefs searchImportUses(const TScanImage& image, const std::vector<TImportSlot>& slots, TDecodeCache& cache,
                          const TScanControl& control) {
  std::vector<TScanSection> sections = importSearchSections(image);
  TDwordIndex values = searchedValues(image, slots, sections);
  std::vector<std::vector<Hit>> hits = findHits(image, values, sections, cache, control);

  TImpRefs out;
  for (size_t i = 0; i < slots.size() && !control.stopped(); ++i) {
    control.scanProgress(permille(i, slots.size()), uint32_t(i + 1));
    TImpRef ref{slots[i].iatAddress, slots[i].moduleNameOffset, slots[i].nameOffset, {}};
    std::vector<uint32_t> pending{values.find(slots[i].iatAddress)};
    std::unordered_set<uint32_t> searched(pending.begin(), pending.end());
    while (!pending.empty()) {
      uint32_t v = pending.back();
      pending.pop_back();
      for (const Hit& h : hits[v]) {
        ref.refs.push_back(h.recorded);
        // A cycle of thunks would search its addresses again and again.
        uint32_t thunk = h.thunk ? values.find(h.thunkAddress) : TDwordIndex::kAbsent;
        if (thunk != TDwordIndex::kAbsent && searched.insert(thunk).second) pending.push_back(thunk);
      }
    }
    if (ref.refs.empty()) continue;
    std::sort(ref.refs.begin(), ref.refs.end());
    out.push_back(std::move(ref));
  }
  control.scanProgress(0, 0);
  control.sectionProgress(0);
  return out;
}

}  // namespace ryx

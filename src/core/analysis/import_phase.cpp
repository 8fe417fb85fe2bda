#include "core/analysis/import_phase.h"

#include <algorithm>
#include <thread>
#include <unordered_set>

#include "core/analysis/dword_index.h"
#include "core/image/image_info.h"

namespace ryx {
namespace {

constexpr uint32_t kImportDirectory = 1;
constexpr uint32_t kDescriptorSize = 20;
constexpr uint32_t kOrdinalFlag = 0x80000000u;
constexpr uint32_t kYieldEveryHits = 50;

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

// Every hit of every value in the index, found in one sweep per section.
class HitFinder {
 public:
  HitFinder(const TScanImage& image, TDecodeCache& cache, const TScanControl& control)
      : image_(image), cache_(cache), control_(control), sections_(importSearchSections(image)) {}

  // Finds the hits of the values indexed from `first` on.
  void sweep(const TDwordIndex& values, uint32_t first, std::vector<std::vector<Hit>>& hits) {
    hits.resize(values.size());
    const uint8_t* bytes = image_.bytes();
    uint64_t total = 0, done = 0;
    for (const TScanSection& s : sections_) total += s.rawSize;
    uint32_t found = 0;
    for (const TScanSection& s : sections_) {
      for (uint64_t h = s.rawPointer; h + 4 <= s.rawEnd() && !control_.stopped(); ++h) {
        uint32_t v = values.find(loadU32(bytes + h));
        if (v == TDwordIndex::kAbsent || v < first) continue;
        hits[v].push_back(classify(s, uint32_t(h)));
        if (++found % kYieldEveryHits == 0) std::this_thread::yield();
      }
      done += s.rawSize;
      control_.sectionProgress(permille(done, total));
    }
  }

 private:
  Hit classify(const TScanSection& s, uint32_t h) {
    const uint8_t* bytes = image_.bytes();
    if (h - s.rawPointer < 2) return {h, false, 0};
    if (bytes[h - 2] == 0xFF && bytes[h - 1] == 0x25) return {h - 2, true, image_.displayAddressOf(h - 2)};
    return {cache_.previous(h), false, 0};
  }

  const TScanImage& image_;
  TDecodeCache& cache_;
  const TScanControl& control_;
  std::vector<TScanSection> sections_;
};

}  // namespace

std::vector<TScanSection> importSearchSections(const TScanImage& image) {
  std::vector<TScanSection> out;
  for (const TScanSection& s : image.sections())
    if (s.isCode() && s.rawPointer < image.size() && s.rawSize < image.size() && image.rawDataInside(s))
      out.push_back(s);
  return out;
}

std::vector<TImportSlot> importSlots(const TScanImage& image) {
  std::vector<TImportSlot> slots;
  // No directory (RVA 0) is no imports, not the file header read as one.
  uint32_t rva = image.directoryRva(kImportDirectory);
  uint32_t dir = rva ? image.rvaToOffset(rva) : kNone;
  if (dir == kNone) return slots;
  const uint64_t end = std::min<uint64_t>(holdingRawEnd(image, rva), image.size());
  for (uint64_t d = dir; d + kDescriptorSize <= end; d += kDescriptorSize) {
    uint32_t name = image.u32(d + 12);
    if (name == 0) break;
    uint32_t firstThunk = image.u32(d + 16);
    uint32_t lookupRva = image.u32(d) ? image.u32(d) : firstThunk;
    uint32_t table = lookupRva ? image.rvaToOffset(lookupRva) : kNone;
    if (table == kNone) continue;
    uint32_t moduleName = image.rvaToOffset(name);
    uint32_t slot = firstThunk + image.imageBase();
    for (uint64_t at = table; at + 4 <= image.size(); at += 4, slot += 4) {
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
  TDwordIndex values;
  for (const TImportSlot& s : slots) values.insert(s.iatAddress);
  std::vector<std::vector<Hit>> hits;
  HitFinder finder(image, cache, control);
  // Sweep for the slot addresses, then for the thunk addresses found, until
  // no new address turns up.
  for (uint32_t first = 0; first < values.size() && !control.stopped();) {
    uint32_t end = values.size();
    finder.sweep(values, first, hits);
    for (uint32_t v = first; v < end; ++v)
      for (const Hit& h : hits[v])
        if (h.thunk) values.insert(h.thunkAddress);
    first = end;
  }
  hits.resize(values.size());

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
        if (h.thunk && searched.insert(values.find(h.thunkAddress)).second)
          pending.push_back(values.find(h.thunkAddress));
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

#include "core/analysis/id_phase.h"

#include <algorithm>
#include <cstddef>

#include "core/analysis/dword_index.h"

namespace ryx {
namespace {

constexpr uint32_t kByteIdLimit = 0x80;

struct IdState {
  TIdRef ref;
  bool counted = false;  // ref.refs holds at least one use
};

// The byte pairs at which a hit may begin, a byte each (looked up at every
// position of the code, a byte is the cheapest to read): every pair that
// begins with the byte of an identifier below 80h, and the low half of each
// identifier of 80h and above.
class THitPairs {
 public:
  void markByte(uint8_t b) {
    for (uint32_t next = 0; next < 256; ++next) mark(uint16_t(b | next << 8));
  }
  void mark(uint16_t pair) { marked_[pair] = 1; }
  uint8_t at(uint16_t pair) const { return marked_[pair]; }

 private:
  std::vector<uint8_t> marked_ = std::vector<uint8_t>(0x10000, 0);
};

// Calls found(p), ascending, for every p in [begin, end) whose pair of bytes
// is marked, or for the last one, whose byte is an identifier's; found
// returns false to stop. Hits are dense in code: they are gathered 64
// positions at a time without a branch per byte.
template <class Found>
void forEachHit(const uint8_t* begin, const uint8_t* end, const THitPairs& pairs, const bool (&byteHit)[256],
                Found found) {
  for (const uint8_t* block = begin; block < end; block += 64) {
    const size_t n = size_t(std::min<ptrdiff_t>(64, end - block));
    const size_t paired = size_t(std::min<ptrdiff_t>(ptrdiff_t(n), end - block - 1));
    uint64_t hits = 0;
    size_t i = 0;
    // Eight pairs from one load of their nine bytes.
    for (; i + 8 <= paired; i += 8) {
      const uint64_t bytes = loadU64(block + i);
      const uint64_t next = block[i + 8];
      uint64_t eight = 0;
      for (unsigned k = 0; k < 7; ++k) eight |= uint64_t(pairs.at(uint16_t(bytes >> (8 * k)))) << k;
      eight |= uint64_t(pairs.at(uint16_t(bytes >> 56 | next << 8))) << 7;
      hits |= eight << i;
    }
    for (; i < paired; ++i) hits |= uint64_t(pairs.at(uint16_t(block[i] | block[i + 1] << 8))) << i;
    if (paired < n) hits |= uint64_t(byteHit[block[n - 1]]) << (n - 1);
    for (; hits; hits &= hits - 1)
      if (!found(block + __builtin_ctzll(hits))) return;
  }
}

}  // namespace

std::vector<TScanSection> idSearchSections(const TScanImage& image) {
  std::vector<TScanSection> out;
  for (const TScanSection& s : image.sections())
    if (s.isCode() && image.rawDataInside(s)) out.push_back(s);
  return eachByteOnce(out);
}

TIdRefs searchIdUses(const TScanImage& image, const std::vector<TResourceId>& ids, bool menus,
                     TDecodeCache& lengths, TOperandCache& operands, const TScanControl& control) {
  std::vector<IdState> state(ids.size());
  std::vector<std::vector<uint32_t>> byByte(kByteIdLimit);  // low byte -> identifiers below 80h
  TDwordIndex byValue;
  std::vector<std::vector<uint32_t>> ofValue;  // value index -> identifiers of 80h and above
  for (uint32_t i = 0; i < ids.size(); ++i) {
    state[i].ref = {ids[i].id, ids[i].textOffset, {}};
    if (ids[i].id < kByteIdLimit) {
      byByte[ids[i].id].push_back(i);
    } else {
      uint32_t v = byValue.insert(ids[i].id);
      if (v == ofValue.size()) ofValue.emplace_back();
      ofValue[v].push_back(i);
    }
  }

  uint32_t hits = 0;
  auto examine = [&](uint32_t i, uint32_t candidate) {
    IdState& s = state[i];
    if (s.counted && candidate <= s.ref.refs.back().offset) return;
    const TIdOperands& ops = operands.at(candidate);
    if (!ops.matches(s.ref.id, menus)) return;
    s.ref.refs.push_back({candidate, ops.kind});
    s.counted = true;
  };

  std::vector<TScanSection> sections = ids.empty() ? std::vector<TScanSection>() : idSearchSections(image);
  bool byteHit[256] = {};
  THitPairs pairs;
  for (uint32_t b = 0; b < kByteIdLimit; ++b)
    if ((byteHit[b] = !byByte[b].empty())) pairs.markByte(uint8_t(b));
  for (const TResourceId& id : ids)
    if (id.id >= kByteIdLimit) pairs.mark(uint16_t(id.id));
  uint64_t total = 0, done = 0;
  for (const TScanSection& s : sections) total += s.rawSize;
  const uint8_t* bytes = image.bytes();
  // Each identifier's hits are met in ascending order, which is all its uses depend on.
  for (const TScanSection& s : sections) {
    forEachHit(bytes + s.rawPointer, bytes + s.rawEnd(), pairs, byteHit, [&](const uint8_t* p) {
      if (control.stopped()) return false;
      const uint32_t h = uint32_t(p - bytes);
      const std::vector<uint32_t>* byteIds = byteHit[*p] ? &byByte[*p] : nullptr;
      uint32_t v = h + 4 <= s.rawEnd() ? byValue.find(loadU32(p)) : TDwordIndex::kAbsent;
      if (!byteIds && v == TDwordIndex::kAbsent) return true;
      uint32_t candidate = lengths.previous(h);
      if (byteIds)
        for (uint32_t i : *byteIds) examine(i, candidate);
      if (v != TDwordIndex::kAbsent)
        for (uint32_t i : ofValue[v]) examine(i, candidate);
      if (++hits % kYieldEveryHits == 0) yieldTimeSlice();
      return true;
    });
    done += s.rawSize;
    control.sectionProgress(permille(done, total));
  }

  TIdRefs out;
  for (uint32_t i = 0; i < state.size(); ++i) {
    control.scanProgress(permille(i, state.size()), i + 1);
    if (state[i].counted) out.push_back(std::move(state[i].ref));
  }
  sortById(out);
  control.scanProgress(0, 0);
  control.sectionProgress(0);
  return out;
}

}  // namespace ryx

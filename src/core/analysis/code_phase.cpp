/*
 * Walks a byte range instruction by instruction, or from every byte in the extreme mode.
 * Instructions whose form is known to hold no reference are skipped by length, and the rest are
 * decoded. Each direct call or jump adds a target and source entry to references_. When the target
 * is a recorded use of an import, the source is inserted in order into that import's uses and
 * becomes a site itself, so thunks that jump to thunks are followed.
 */
#include "core/analysis/code_phase.h"

#include <algorithm>

#include "core/disasm/instruction_text.h"

namespace ryx {

uint32_t referenceTarget(const TInstruction& insn) {
  const TOperand* branch = insn.branch();
  if (!branch) return 0;
  return branch->type == OperandType::FarPointer ? branch->selector : branch->value;
}

bool isCodeReference(const TInstruction& insn) {
  const uint8_t b = insn.firstByte;
  if (b == 0xE8) return true;
  if (leadingWord(insn)[0] != 'j') return false;
  static const uint8_t kNotReferences[] = {0xFF, 0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67};
  return std::find(std::begin(kNotReferences), std::end(kNotReferences), b) == std::end(kNotReferences);
}

TCodeScan::TCodeScan(const TScanImage& image, bool extreme, TImpRefs* imports, TOpcodeForms& forms,
                     const TScanControl& control)
    : image_(image), extreme_(extreme), imports_(imports), forms_(forms), control_(control) {
  if (!imports_) return;
  for (uint32_t i = 0; i < imports_->size(); ++i)
    for (uint32_t site : (*imports_)[i].refs) addSite(site, i);
}

namespace {
// Folds the high half into the low one, so the 16 bits index the 1024 x 64 bits of siteFilter_.
uint32_t siteBucket(uint32_t site) { return (site ^ (site >> 16)) & 0xFFFF; }
}  // namespace

void TCodeScan::addSite(uint32_t site, uint32_t import) {
  siteFilter_[siteBucket(site) >> 6] |= 1ull << (siteBucket(site) & 63);
  auto [it, added] = importOfSite_.emplace(site, import);
  // A site shared by several imports keeps the lowest index, whatever order the sites are added
  // in.
  if (!added) it->second = std::min(it->second, import);
}

void TCodeScan::noteReference(uint32_t source, uint32_t target) {
  // The bit test rejects most targets before the hash lookup, but a set bit can still miss in the
  // map.
  if (imports_ && (siteFilter_[siteBucket(target) >> 6] >> (siteBucket(target) & 63) & 1)) {
    auto it = importOfSite_.find(target);
    if (it != importOfSite_.end()) {
      uint32_t i = it->second;
      std::vector<TMInt>& refs = (*imports_)[i].refs;
      // upper_bound keeps refs sorted, and an equal source goes after the existing ones.
      refs.insert(std::upper_bound(refs.begin(), refs.end(), source), source);
      addSite(source, i);  // a later jump to this call counts as well
    }
  }
  references_.add({target, source, 1});
}

uint32_t TCodeScan::decodeAt(uint32_t at) {
  const uint8_t* bytes = image_.bytes();
  TInstruction insn;
  const int32_t delta = image_.addressDelta(at);
  const uint32_t length = decodeInstruction(bytes + at, bytes, delta, false, forms_.set(), insn, &prefixRun_);
  if (isCodeReference(insn)) noteReference(at, referenceTarget(insn) + uint32_t(delta));
  return at + length;
}

}  // namespace ryx

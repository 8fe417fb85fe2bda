/*
 * Answers which identifier operands an instruction holds. It uses three sources: a per-byte state
 * array over the code sections' raw span, a map of kept operands, and the opcode-form table. An
 * instruction is decoded only when its form may hold identifiers.
 */
#include "core/analysis/operand_cache.h"

#include <algorithm>

namespace ryx {

TOperandCache::TOperandCache(const TScanImage& image, const std::vector<TResourceId>& ids, TOpcodeForms& forms)
    : image_(image), forms_(forms) {
  for (const TResourceId& id : ids) {
    // Identifiers below 80h go into a flat flag array, the others into the dword index.
    if (id.id < 0x80) small_[id.id] = true;
    else large_.insert(id.id);
  }
}

// The span runs from the lowest code section start to the highest end, clipped to the file; code
// at 400h-1400h and 1400h-1600h gives lo_ 400h and 1200h states.
void TOperandCache::allocateSpan() {
  uint64_t lo = UINT64_MAX, hi = 0;
  for (const TScanSection& s : image_.sections()) {
    if (!s.isCode() || s.rawPointer >= image_.size()) continue;
    lo = std::min<uint64_t>(lo, s.rawPointer);
    hi = std::max<uint64_t>(hi, std::min<uint64_t>(s.rawEnd(), image_.size()));
  }
  // With no code section inside the file, state_ stays empty and every position counts as outside
  // the span.
  if (lo >= hi) return;
  lo_ = uint32_t(lo);
  state_.assign(size_t(hi - lo), kUnknown);
}

void TOperandCache::note(uint32_t pos, const TInstruction& insn) {
  const TIdOperands ops = idOperands(insn, [this](uint32_t v) { return isIdentifier(v); });
  const bool any = ops.skip != TIdOperands::kAlways && ops.count > 0;
  if (inSpan(pos)) state_[pos - lo_] = any ? kOperands : kNoOperands;
  // Outside the span the map is the only record, so a result without operands is kept there too.
  if (any || !inSpan(pos)) operands_.emplace(pos, ops);
}

const TIdOperands& TOperandCache::lookUp(uint32_t pos) {
  if (state_.empty()) allocateSpan();
  if (inSpan(pos)) {
    if (state_[pos - lo_] == kNoOperands) return none_;
    if (state_[pos - lo_] == kOperands) return operands_.find(pos)->second;
  } else {
    auto it = operands_.find(pos);
    if (it != operands_.end()) return it->second;
  }
  const TOpcodeForm form = forms_.formAt(image_.bytes() + pos);
  // A learnt form that can hold no identifiers answers without a decode.
  if (form.known() && !form.mayHoldIds()) {
    if (inSpan(pos)) state_[pos - lo_] = kNoOperands;
    return none_;
  }
  TInstruction insn;
  decodeInstruction(image_.bytes() + pos, image_.bytes(), 0, false, forms_.set(), insn, &prefixRun_);
  note(pos, insn);
  // After note, an in-span position without operands has no map entry, so it must return none_
  // here.
  if (inSpan(pos) && state_[pos - lo_] == kNoOperands) return none_;
  return operands_.find(pos)->second;
}

}  // namespace ryx

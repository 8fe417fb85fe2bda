#include "core/analysis/operand_cache.h"

#include "core/analysis/code_phase.h"
#include "core/disasm/decoder.h"

namespace ryx {

void TOperandCache::note(uint32_t pos, const char* text) {
  if (pos >= known_.size() || known_[pos]) return;
  known_[pos] = true;
  TIdOperands ops = idOperands(text);
  if (ops.skip != TIdOperands::kAlways && !ops.values.empty()) withOperands_.emplace(pos, std::move(ops));
}

const TIdOperands& TOperandCache::at(uint32_t pos) {
  if (pos >= known_.size()) return none_;
  if (!known_[pos]) {
    char text[kScanTextSize] = "";
    const uint8_t* p = image_.bytes() + pos;
    decodeInstruction(p, DISASM_PLAIN, image_.bytes(), 0, text, kScanTextSize, false);
    note(pos, text);
  }
  auto it = withOperands_.find(pos);
  return it == withOperands_.end() ? none_ : it->second;
}

}  // namespace ryx

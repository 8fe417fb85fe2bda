// The identifier operands of instructions, decoded once per position, and
// only those that are identifiers of the scanned resources. Instructions
// whose opcode form holds no identifier operands are not decoded at all.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/analysis/dword_index.h"
#include "core/analysis/id_operands.h"
#include "core/analysis/opcode_forms.h"
#include "core/analysis/resource_ids.h"
#include "core/image/scan_image.h"
#include "core/disasm/decoder.h"

namespace ryx {

class TOperandCache {
 public:
  // ids: every identifier any search of this scan will ask about.
  TOperandCache(const TScanImage& image, const std::vector<TResourceId>& ids, TOpcodeForms& forms);

  // The operands of the instruction at pos.
  const TIdOperands& at(uint32_t pos) {
    if (inSpan(pos) && state_[pos - lo_] == kNoOperands) return none_;  // most instructions
    return lookUp(pos);
  }

 private:
  // at() for what the states do not answer alone: kept operands, positions
  // outside the span and those not met yet.
  const TIdOperands& lookUp(uint32_t pos);
  // From the instruction decoded at pos as 32-bit code. Any address delta
  // will do: it only changes branch targets, which are never identifier operands.
  void note(uint32_t pos, const TInstruction& insn);
  enum State : uint8_t { kUnknown, kNoOperands, kOperands };
  // The per-position states, made on first use: many scans need none.
  void allocateSpan();
  bool inSpan(uint32_t pos) const { return pos >= lo_ && pos - lo_ < state_.size(); }

  bool isIdentifier(uint32_t v) const { return v < 0x80 ? small_[v] : large_.find(v) != TDwordIndex::kAbsent; }

  const TScanImage& image_;
  TOpcodeForms& forms_;
  bool small_[0x80] = {};
  TDwordIndex large_;
  uint32_t lo_ = 0;
  std::vector<uint8_t> state_;  // per position of the code's span
  std::unordered_map<uint32_t, TIdOperands> operands_;  // kOperands positions, and those outside the span
  const TIdOperands none_;
  TPrefixRun prefixRun_;
};

}  // namespace ryx

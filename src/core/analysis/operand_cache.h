// The identifier operands of instructions, decoded once per position: most
// come from the jump and call phase, which decodes the code anyway.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/analysis/id_operands.h"
#include "core/analysis/scan_image.h"

namespace ryx {

class TOperandCache {
 public:
  explicit TOperandCache(const TScanImage& image) : image_(image), known_(image.size(), false) {}

  // From a text the caller decoded at pos. The listing's address delta only
  // changes branch targets, which are never identifier operands.
  void note(uint32_t pos, const char* text);
  // The operands of the instruction at pos, decoded as 32-bit plain text.
  const TIdOperands& at(uint32_t pos);

 private:
  const TScanImage& image_;
  std::vector<bool> known_;
  std::unordered_map<uint32_t, TIdOperands> withOperands_;
  const TIdOperands none_{TIdOperands::kAlways, 0, {}};
};

}  // namespace ryx

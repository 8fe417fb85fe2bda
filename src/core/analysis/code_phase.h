// The jump and call phase: decodes code as 32-bit instructions and notes the
// targets of direct calls and jumps.
#pragma once
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/analysis/opcode_forms.h"
#include "core/analysis/ref_tables.h"
#include "core/analysis/scan_control.h"
#include "core/image/scan_image.h"
#include "core/disasm/decoder.h"

namespace ryx {

class TCodeScan {
 public:
  // imports: the finished import table; a call or jump to one of its uses
  // (an import thunk) becomes a use of that import as well. Instructions
  // that are no reference are only looked up in forms.
  TCodeScan(const TScanImage& image, bool extreme, TImpRefs* imports, TOpcodeForms& forms,
            const TScanControl& control);

  // Scans [start, start + length); nothing unless the range lies in the
  // image. observe(pos) sees the position of every instruction it steps on.
  template <class Observer>
  void scan(uint32_t start, uint32_t length, Observer&& observe);

  TJCRefContainer& references() { return references_; }

 private:
  // One instruction at pos; returns the position after it.
  uint32_t visit(uint32_t pos) {
    const TOpcodeForm form = forms_.formAt(image_.bytes() + pos);
    return form.known() && !form.reference() ? pos + form.length() : decodeAt(pos);
  }
  // Decodes the instruction at pos, noting it when it is a reference.
  uint32_t decodeAt(uint32_t pos);
  void noteReference(uint32_t source, uint32_t target);
  void progress(uint64_t done, uint32_t length) { control_.scanProgress(permille(done, length), references_.count()); }

  const TScanImage& image_;
  bool extreme_;
  TImpRefs* imports_;
  TOpcodeForms& forms_;
  const TScanControl& control_;
  TJCRefContainer references_;
  TPrefixRun prefixRun_;  // the extreme scan decodes at every byte of a run of prefixes
  // First import (by table index) whose uses hold an offset, behind a
  // filter that most targets fail.
  std::unordered_map<uint32_t, uint32_t> importOfSite_;
  std::vector<uint64_t> siteFilter_ = std::vector<uint64_t>(1024, 0);
  void addSite(uint32_t site, uint32_t import);
};

template <class Observer>
void TCodeScan::scan(uint32_t start, uint32_t length, Observer&& observe) {
  if (uint64_t(start) + length > image_.size()) return;
  const uint64_t end = uint64_t(start) + length;
  // Gauge steps of 2 x (length / 150) bytes, at least one byte for short code.
  const uint64_t step = std::max<uint64_t>(1, 2 * (length / 150));
  uint64_t nextProgress = start;
  uint32_t decoded = 0;
  for (uint64_t pos = start; pos < end && !control_.stopped();) {
    if (pos >= nextProgress) {
      progress(pos - start, length);
      nextProgress = pos + step;
    }
    if (++decoded % kYieldEveryInstructions == 0) yieldTimeSlice();
    const uint32_t next = visit(uint32_t(pos));
    observe(uint32_t(pos));
    pos = extreme_ ? pos + 1 : next;
  }
  control_.scanProgress(0, references_.count());
}

// The target of a call or jump as the scan records it: the relative target,
// or of a far jump its selector; 0 without either.
uint32_t referenceTarget(const TInstruction& insn);

// Whether the instruction is a direct call or jump: E8, or one whose text
// begins with "j" and whose first byte is no FF (indirect) and no segment,
// size or address prefix.
bool isCodeReference(const TInstruction& insn);

}  // namespace ryx

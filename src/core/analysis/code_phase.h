// The jump and call phase: disassembles code as 32-bit plain text and reads
// the targets of direct calls and jumps out of the instruction text.
#pragma once
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/analysis/ref_tables.h"
#include "core/analysis/scan_control.h"
#include "core/analysis/scan_image.h"

namespace ryx {

// Size of the text buffer the scan decodes into.
constexpr uint32_t kScanTextSize = 90;

class TCodeScan {
 public:
  // imports: the finished import table; a call or jump to one of its uses
  // (an import thunk) becomes a use of that import as well.
  TCodeScan(const TScanImage& image, bool extreme, TImpRefs* imports, const TScanControl& control);

  // Scans [start, start + length); nothing unless the range lies in the
  // image. observe(pos, next, text) sees every decoded instruction: its
  // position, the position after it and its text.
  template <class Observer>
  void scan(uint32_t start, uint32_t length, Observer&& observe);

  TJCRefContainer& references() { return references_; }

 private:
  // One instruction at pos, decoded into text; returns the position after it.
  uint32_t decodeAt(uint32_t pos, char (&text)[kScanTextSize]);
  void noteReference(uint32_t source, uint32_t target);
  void progress(uint64_t done, uint32_t length) { control_.scanProgress(permille(done, length), references_.count()); }

  const TScanImage& image_;
  bool extreme_;
  TImpRefs* imports_;
  const TScanControl& control_;
  TJCRefContainer references_;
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
  char text[kScanTextSize];
  for (uint64_t pos = start; pos < end && !control_.stopped();) {
    if (pos >= nextProgress) {
      progress(pos - start, length);
      nextProgress = pos + step;
    }
    if (++decoded % kYieldEveryInstructions == 0) yieldTimeSlice();
    const uint32_t next = decodeAt(uint32_t(pos), text);
    observe(uint32_t(pos), next, text);
    pos = extreme_ ? pos + 1 : next;
  }
  control_.scanProgress(0, references_.count());
}

// The target written in a call or jump text: behind the mnemonic, its blanks
// and the two marker bytes, up to 8 hex digits ended by a blank, the end, or
// a ":" as the fifth character (a far jump's selector).
uint32_t textTarget(const char* text);

// Whether the instruction is a direct call or jump: E8, or a "j" mnemonic
// whose first byte is no FF (indirect) and no segment, size or address prefix.
bool isCodeReference(uint8_t firstByte, const char* text);

}  // namespace ryx

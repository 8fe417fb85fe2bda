// The jump and call phase: disassembles code as 32-bit plain text and reads
// the targets of direct calls and jumps out of the instruction text.
#pragma once
#include <cstdint>
#include <functional>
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
  // Sees every decoded instruction: its position, the position after it and its text.
  using Observer = std::function<void(uint32_t pos, uint32_t next, const char* text)>;

  // imports: the finished import table; a call or jump to one of its uses
  // (an import thunk) becomes a use of that import as well.
  TCodeScan(const TScanImage& image, bool extreme, TImpRefs* imports, const TScanControl& control);

  void setObserver(Observer observer) { observer_ = std::move(observer); }
  // Scans [start, start + length); nothing unless the range lies in the image.
  void scan(uint32_t start, uint32_t length);

  TJCRefContainer& references() { return references_; }

 private:
  void noteReference(uint32_t source, uint32_t target);

  const TScanImage& image_;
  bool extreme_;
  TImpRefs* imports_;
  const TScanControl& control_;
  Observer observer_;
  TJCRefContainer references_;
  // First import (by table index) whose uses hold an offset, behind a
  // filter that most targets fail.
  std::unordered_map<uint32_t, uint32_t> importOfSite_;
  std::vector<uint64_t> siteFilter_ = std::vector<uint64_t>(1024, 0);
  void addSite(uint32_t site, uint32_t import);
};

// The target written in a call or jump text: behind the mnemonic, its blanks
// and the two marker bytes, up to 8 hex digits ended by a blank, the end, or
// a ":" as the fifth character (a far jump's selector).
uint32_t textTarget(const char* text);

// Whether the instruction is a direct call or jump: E8, or a "j" mnemonic
// whose first byte is no FF (indirect) and no segment, size or address prefix.
bool isCodeReference(uint8_t firstByte, const char* text);

}  // namespace ryx

#include "core/analysis/code_phase.h"

#include <algorithm>

#include "core/disasm/decoder.h"

namespace ryx {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

uint32_t textTarget(const char* text) {
  const char* p = text;
  while (*p && *p != ' ') ++p;
  while (*p == ' ') ++p;
  for (int i = 0; i < 2 && *p; ++i) ++p;  // the reference marker
  uint32_t value = 0;
  for (int i = 0; i < 8 && p[i] && p[i] != ' ' && !(i == 4 && p[i] == ':'); ++i) {
    int d = hexDigit(p[i]);
    if (d < 0) break;
    value = value * 16 + uint32_t(d);
  }
  return value;
}

bool isCodeReference(uint8_t b, const char* text) {
  if (b == 0xE8) return true;
  if (text[0] != 'j') return false;
  static const uint8_t kNotReferences[] = {0xFF, 0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67};
  return std::find(std::begin(kNotReferences), std::end(kNotReferences), b) == std::end(kNotReferences);
}

TCodeScan::TCodeScan(const TScanImage& image, bool extreme, TImpRefs* imports, const TScanControl& control)
    : image_(image), extreme_(extreme), imports_(imports), control_(control) {
  if (!imports_) return;
  for (uint32_t i = 0; i < imports_->size(); ++i)
    for (uint32_t site : (*imports_)[i].refs) addSite(site, i);
}

namespace {
uint32_t siteBucket(uint32_t site) { return (site ^ (site >> 16)) & 0xFFFF; }
}  // namespace

void TCodeScan::addSite(uint32_t site, uint32_t import) {
  siteFilter_[siteBucket(site) >> 6] |= 1ull << (siteBucket(site) & 63);
  auto [it, added] = importOfSite_.emplace(site, import);
  if (!added) it->second = std::min(it->second, import);
}

void TCodeScan::noteReference(uint32_t source, uint32_t target) {
  if (imports_ && (siteFilter_[siteBucket(target) >> 6] >> (siteBucket(target) & 63) & 1)) {
    auto it = importOfSite_.find(target);
    if (it != importOfSite_.end()) {
      uint32_t i = it->second;
      std::vector<TMInt>& refs = (*imports_)[i].refs;
      refs.insert(std::upper_bound(refs.begin(), refs.end(), source), source);
      addSite(source, i);  // a later jump to this call counts as well
    }
  }
  references_.add({target, source, 1});
}

uint32_t TCodeScan::decodeAt(uint32_t at, char (&text)[kScanTextSize]) {
  const uint8_t* bytes = image_.bytes();
  const int32_t delta = image_.addressDelta(at);
  const uint8_t* p = bytes + at;
  text[0] = 0;
  decodeInstruction(p, DISASM_PLAIN, bytes, delta, text, kScanTextSize, false);
  if (isCodeReference(bytes[at], text)) noteReference(at, textTarget(text) + uint32_t(delta));
  return uint32_t(p - bytes);
}

}  // namespace ryx

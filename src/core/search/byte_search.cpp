/*
 * Scans the file byte by byte for a pattern. TByteSearch keeps the position and direction; next()
 * steps and tests until a match or an end, and wrap() makes the following next() restart from the
 * other end. runSearch drives that loop with the caller's yes/no choice, and the other functions
 * build the messages and the resume position the window uses.
 */
#include "core/search/byte_search.h"

namespace ryx {

TByteSearch::TByteSearch(const uint8_t* bytes, uint32_t fileSize, const TSearchPattern& pattern,
                         bool backward, uint32_t start, bool contextSearch)
    : bytes_(bytes),
      fileSize_(fileSize),
      pattern_(pattern.bytes),
      foldCase_(pattern.foldCase),
      step_(backward ? -1 : 1),
      p_(contextSearch ? start - uint32_t(step_) : start),
      offerLeft_(!contextSearch) {}

bool TByteSearch::matchesAt(uint32_t p) const {
  const uint8_t* at = bytes_ + p;
  for (size_t i = 0; i < pattern_.size(); ++i) {
    const uint8_t want = pattern_[i];
    if (at[i] == want) continue;
    // Folding goes one way: an uppercase ASCII pattern byte also accepts its lowercase form, 'A'
    // (0x41) matching 'a' (0x61), but a lowercase pattern byte never accepts uppercase.
    if (foldCase_ && want >= 'A' && want <= 'Z' && at[i] == want + 32) continue;
    return false;
  }
  return true;
}

TSearchResult TByteSearch::next() {
  const uint32_t n = uint32_t(pattern_.size());
  if (n == 0 || n > fileSize_) return {};
  const uint32_t last = fileSize_ - n;
  for (;;) {
    if (wrapped_) {
      // The wrapped position is tested before stepping on.
      wrapped_ = false;
      p_ = step_ < 0 ? last : 0;
    } else {
      p_ += uint32_t(step_);
      if (p_ > last) {  // past either end: below 0 wraps to a huge value
        // Once the offer has been used, reaching an end gives NotFound.
        if (!offerLeft_) return {};
        offerLeft_ = false;
        return {SearchState::WrapOffer, 0xFFFFFFFF};
      }
    }
    if (matchesAt(p_)) return {SearchState::Found, p_};
  }
}

void TByteSearch::wrap() { wrapped_ = true; }

TSearchResult runSearch(TByteSearch& search, const std::function<bool()>& takeWrap) {
  for (;;) {
    TSearchResult r = search.next();
    if (r.state != SearchState::WrapOffer) return r;
    // Declining the offer ends the search as NotFound.
    if (!takeWrap()) return {};
    search.wrap();
  }
}

bool patternFits(const TSearchPattern& pattern, uint32_t fileSize) { return pattern.bytes.size() <= fileSize; }

TMessage patternTooLongMessage() {
  TMessage r;
  r.text = "搜索项目文件时间太长!!";
  r.caption = "太小问题;D";
  return r;
}

TMessage notFoundMessage() {
  TMessage r;
  r.text = "没有查找到它!";
  r.caption = "整个文件扫描";
  return r;
}

TMessage wrapQuestion(bool backward, bool foldCase) {
  TMessage r;
  r.buttons = MsgButtons::YesNo;
  if (backward) {
    r.text = foldCase ? "没有查找到它!\n您想要继续在文件末尾搜索吗?" : "没有查找到它!\n你想在文件末尾继续搜索?";
    r.caption = "达到期初的文件";
  } else {
    r.text = foldCase ? "没有查找到它!\n您想要在文件的开始继续搜索吗?" : "没有找到它!\n您想要在文件的开始继续搜索吗?";
    r.caption = foldCase ? "到达结束的文件" : "到达结束文件";
  }
  return r;
}

uint32_t searchResumeOffset(uint32_t start, uint32_t lastHit, const std::vector<uint32_t>& lineOffsets) {
  // With offsets {0,16,32,48,64}, first is 16 and end is 32, so a hit at 20 is resumed from, while
  // a hit at 40, or any hit not past start, gives start.
  if (start >= lastHit || lineOffsets.size() < 4) return start;
  const uint32_t first = lineOffsets[1];
  const uint32_t end = lineOffsets[lineOffsets.size() - 3];
  return lastHit >= first && lastHit < end ? lastHit : start;
}

}  // namespace ryx

// One search of a pattern through the file's bytes, one position at a time
// forward or backward from a start. At the end of the file a dialog search
// stops once with an offer to go on from the other end; the caller asks the
// user and answers with wrap(). A context search never wraps and tests its
// start itself; a dialog search begins beside it.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/search/search_phrase.h"
#include "core/ui/message.h"

namespace ryx {

enum class SearchState { Found, NotFound, WrapOffer };

struct TSearchResult {
  SearchState state = SearchState::NotFound;
  uint32_t offset = 0xFFFFFFFF;  // the match, when found
};

class TByteSearch {
 public:
  // bytes: the file's fileSize bytes. Patterns longer than the file find nothing.
  TByteSearch(const uint8_t* bytes, uint32_t fileSize, const TSearchPattern& pattern, bool backward,
              uint32_t start, bool contextSearch);

  // Runs on to the next match, the end (NotFound) or the wrap offer.
  TSearchResult next();
  // The user took the offer: next() continues from the file's other end.
  void wrap();
  bool backward() const { return step_ < 0; }

 private:
  bool matchesAt(uint32_t p) const;

  const uint8_t* bytes_;
  uint32_t fileSize_;
  std::vector<uint8_t> pattern_;
  bool foldCase_;
  int32_t step_;
  uint32_t p_;
  bool offerLeft_;
  bool wrapped_ = false;
};

// Runs the search to a match or its end; at the wrap offer takeWrap()
// decides whether it goes on from the other end.
TSearchResult runSearch(TByteSearch& search, const std::function<bool()>& takeWrap);

// A pattern longer than the file is refused before any search.
bool patternFits(const TSearchPattern& pattern, uint32_t fileSize);
TMessage patternTooLongMessage();
TMessage notFoundMessage();
// The Yes/No question of the wrap offer; its wording follows the case option.
TMessage wrapQuestion(bool backward, bool foldCase);

// Where "search again" goes on: at the last hit while it lies on one of the
// painted rows from the second to the third from the bottom (lineOffsets:
// the start of every row and the end of the last), else at start.
uint32_t searchResumeOffset(uint32_t start, uint32_t lastHit, const std::vector<uint32_t>& lineOffsets);

}  // namespace ryx

// Produces the listing's rows one after another from a top offset, as the
// window paints them: hex rows, or code rows with the rows the listing adds
// around them (entry and TLS markers, names, incoming references, the rule
// after a return and the gap after a jump).
#pragma once
#include <cstdint>

#include "core/listing/disassembly.h"
#include "core/listing/hot_spot.h"
#include "core/listing/line_sources.h"
#include "core/listing/listing_extras.h"
#include "core/listing/listing_row.h"
#include "core/listing/listing_view.h"

namespace ryx {

// The window's grid: how many rows it paints (0: no limit) and how many
// character columns fit its width.
struct TListingWindow {
  uint32_t rows = 0;
  uint32_t columns = 75;
  int32_t charWidth = 1;
  int32_t lineHeight = 1;
};

constexpr uint32_t kMaxHotSpots = 400;
constexpr uint32_t kMaxHotSpotsPerLine = 10;

class TListingWalker {
 public:
  // `fmt` is lineFormatOf(view, ...). The walker keeps copies of the small
  // settings; the sources' stores and `spots` must outlive it.
  TListingWalker(const TLineSources& src, const TListingView& view, const TLineFormat& fmt,
                 const TListingExtras& extras, const TListingWindow& window, THotSpotList& spots,
                 uint32_t top);

  // Fills the next row; false when the file or the window's rows are used up.
  bool next(TListingRow& row);

  // Where the walk stands: the start of the next code line or hex row.
  uint32_t position() const { return at_.offset; }
  uint32_t rowsDone() const { return row_; }
  // True when the next row begins a new code line (always in hex mode).
  bool betweenLines() const { return step_ == Step::Done; }

 private:
  enum class Step : uint8_t { EntryGap, Entry, TlsGap, Tls, Name, References, Code, EndRule, Gap, Done };

  void startLine();
  bool emit(Step step, TListingRow& row);
  void codeRow(TListingRow& row);
  void referencesRow(TListingRow& row);
  RowBackground backgroundAt(uint32_t offset) const;
  uint32_t lineReach(uint32_t offset) const;

  const TLineSources src_;
  const TListingView view_;
  const TLineFormat fmt_;
  const TListingExtras extras_;
  const TListingWindow window_;
  THotSpotList& spots_;
  TLinePosition at_;
  uint32_t row_ = 0;
  // The code line being laid out.
  Step step_ = Step::Done;
  uint32_t lineStart_ = 0;
  int32_t tlsIndex_ = -1;
  bool endsRoutine_ = false;  // a return: rule and gap follow
  bool endsJump_ = false;     // an unconditional jump: a gap follows
  uint32_t nextReference_ = 0;
  uint32_t referenceCount_ = 0;
};

}  // namespace ryx

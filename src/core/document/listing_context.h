// What every listing reads of the loaded file at one moment: the locked
// bytes, the annotations (operand symbols, name rows, incoming references)
// and the tracer's marks, as the line sources and extras a walker, a screen
// paint or a dump page take. The document hands it out; take one per paint,
// key or command: it holds the bytes' lock and that moment's snapshot of the
// jump/call table.
#pragma once
#include <cstdint>
#include <vector>

#include "core/image/file_block.h"
#include "core/listing/listing_walker.h"
#include "core/symbols/listing_annotations.h"
#include "core/ui/message.h"

namespace ryx {

class TDocument;

// Whether the listing shows the tracer's registers, byte states and
// breakpoints, or the file alone.
enum class TTraceMarks : uint8_t { Shown, Hidden };

class TListingContext {
 public:
  TListingContext(TDocument& document, TTraceMarks trace);
  TListingContext(const TListingContext&) = delete;
  TListingContext& operator=(const TListingContext&) = delete;

  // False without a file or when its bytes cannot be locked; then nothing
  // else may be asked.
  bool ok() const { return lock_.bytes() != nullptr; }
  const uint8_t* bytes() const { return lock_.bytes(); }
  // faults: where the formatters' own faults go; null drops them.
  TLineSources sources(std::vector<TMessage>* faults = nullptr) const;
  TListingExtras extras() const { return annotations_.extras(); }
  // A walk of the rows from `top`; the context and `spots` outlive it.
  TListingWalker walker(const TListingView& view, const TLineFormat& fmt, const TListingWindow& window,
                        THotSpotList& spots, uint32_t top, std::vector<TMessage>* faults = nullptr) const;

 private:
  TBlockLock lock_;
  TListingAnnotations annotations_;
  TLineSources sources_;
};

}  // namespace ryx

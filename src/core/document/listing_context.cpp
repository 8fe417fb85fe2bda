/*
 * Builds one moment's listing snapshot. The constructor locks the document's bytes, builds the
 * annotations from the image, imports, names and reference tables, and stores the line sources
 * they annotate. sources() and walker() then hand out copies of that stored set, each with the
 * caller's fault list attached.
 */
#include "core/document/listing_context.h"

#include "core/document/document.h"

namespace ryx {

// lock_ is declared before annotations_, so the bytes are locked before the annotations are built.
TListingContext::TListingContext(TDocument& document, TTraceMarks trace)
    : lock_(document.block()),
      annotations_(document.image(), document.imports(), document.names(), document.refTables()) {
  TLineSources src;
  src.image = lock_.bytes();
  src.fileSize = document.fileSize();
  src.info = &document.image();
  src.relocations = document.relocationMarks();
  // With the marks hidden, the tracer pointer stays unset and the listing shows the file alone.
  if (trace == TTraceMarks::Shown) src.tracer = &document.trace();
  sources_ = annotations_.annotate(src);
}

TLineSources TListingContext::sources(std::vector<TMessage>* faults) const {
  // The stored sources are copied, so one caller's fault list never sticks to the context.
  TLineSources src = sources_;
  src.faults = faults;
  return src;
}

TListingWalker TListingContext::walker(const TListingView& view, const TLineFormat& fmt,
                                       const TListingWindow& window, THotSpotList& spots, uint32_t top,
                                       std::vector<TMessage>* faults) const {
  return TListingWalker(sources(faults), view, fmt, extras(), window, spots, top);
}

}  // namespace ryx

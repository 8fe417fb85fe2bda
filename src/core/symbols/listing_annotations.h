// Everything the listing shows of the names store and the last scan: operand
// annotations, name rows and incoming-reference rows. Take one per paint: it
// holds that paint's snapshot of the jump/call table.
#pragma once
#include "core/listing/line_sources.h"
#include "core/listing/listing_extras.h"
#include "core/symbols/image_symbols.h"
#include "core/symbols/listing_sources.h"

namespace ryx {

class TListingAnnotations {
 public:
  // bytes: the file's bytes the image was parsed from.
  TListingAnnotations(const TImageInfo& image, const uint8_t* bytes, const TImportRegistry& imports,
                      TCommentContainer& names, const TRefTables& tables)
      : symbols_(image, bytes, &imports, &names, &tables), names_(names), references_(tables) {}
  TListingAnnotations(const TListingAnnotations&) = delete;
  TListingAnnotations& operator=(const TListingAnnotations&) = delete;

  // The sources with the annotations added.
  TLineSources annotate(TLineSources src) const {
    src.symbols = &symbols_;
    return src;
  }
  TListingExtras extras() const { return TListingExtras{&names_, &references_}; }

 private:
  TImageSymbols symbols_;
  TStoreNames names_;
  TIncomingReferences references_;
};

}  // namespace ryx

// The listing's view modes, and where the listing stands after a file load.
#pragma once
#include <cstdint>

#include "core/image/image_info.h"
#include "core/listing/line_sources.h"
#include "core/settings/settings.h"

namespace ryx {

struct TListingView {
  bool hexMode = false;
  uint32_t bits = 32;            // 32 or 16: how code is decoded
  bool virtualOffsets = false;   // addresses as memory addresses, else file offsets
  bool autoStrings = false;      // find text strings inside code
  bool markRelocations = false;  // the MarkBasedRelocations setting
  bool showCodeReferences = true;
  uint32_t tracePosition = kNone;  // image offset of the tracer's instruction
  uint32_t markedPosition = kNone;  // a previewed reference's target, lit as the tracer's line is
};

// Bytes per hex row; code rows use this many byte columns.
constexpr uint32_t kHexBytesPerRow = 16;
constexpr uint32_t kCodeByteColumns = 10;

// The view after loading `image`: PE images show 32-bit code at memory
// addresses, other files 16-bit code; hex mode and the address kind of
// non-PE files stay as they were in `before`.
TListingView viewAfterLoad(const TImageInfo& image, const TListingView& before);

// Where the tracer starts after a load: TLS callback 0 when the settings ask
// for it and there is one, else the entry point; kNone when it does not map.
uint32_t traceStartAfterLoad(const TImageInfo& image, const TSettings& settings);

// The top offset after a load: the trace start when Show_EIP_on_load is on
// and the start maps into the file, else 0.
uint32_t topOffsetAfterLoad(const TImageInfo& image, const TSettings& settings);

// The line format a code row of this view uses.
// The instruction set the Modern_instructions setting chooses.
TInstructionSet instructionSetOf(const TSettings& settings);

TLineFormat lineFormatOf(const TListingView& view, const TImageInfo& image, const TSettings& settings);

}  // namespace ryx

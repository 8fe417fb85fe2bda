/*
 * Derives the listing's settings from a freshly loaded image and the user settings: the bit width
 * and address kind after the load, the offset where the tracer starts, the first shown offset, and
 * the TLineFormat that every code row is formatted with.
 */
#include "core/listing/listing_view.h"

namespace ryx {

TListingView viewAfterLoad(const TImageInfo& image, const TListingView& before) {
  TListingView v = before;
  v.bits = image.isPE ? 32 : 16;
  if (image.isPE) v.virtualOffsets = true;
  return v;
}

uint32_t traceStartAfterLoad(const TImageInfo& image, const TSettings& settings) {
  uint32_t eip = image.entryAddress;
  // The TLS callback is stored as an image offset. It is turned into an address here so that both
  // cases go through the same mapping below.
  if (settings.Start_tracer_at_TLS_callback && image.tlsCallbackCount > 0)
    eip = image.offsetToAddress(image.tlsCallbackOffsets[0]);
  if (eip == kNone) return kNone;
  // Subtracting imageBase turns the address into an RVA. An offset that lands at or past the
  // file's end is reported as kNone.
  uint32_t offset = image.rvaToOffset(eip - image.imageBase, true);
  return offset < image.fileSize ? offset : kNone;
}

uint32_t topOffsetAfterLoad(const TImageInfo& image, const TSettings& settings) {
  if (!settings.Show_EIP_on_load) return 0;
  uint32_t start = traceStartAfterLoad(image, settings);
  return start == kNone ? 0 : start;
}

TInstructionSet instructionSetOf(const TSettings& settings) {
  // This choice drives the decoder's instruction set for every code row.
  return settings.Modern_instructions ? TInstructionSet::Modern : TInstructionSet::Classic;
}

TLineFormat lineFormatOf(const TListingView& view, const TImageInfo& image, const TSettings& settings) {
  TLineFormat f;
  f.byteColumns = kCodeByteColumns;
  f.autoStrings = view.autoStrings;
  f.markRelocations = view.markRelocations;
  f.memoryAddresses = view.virtualOffsets;
  f.code16 = view.bits == 16;
  f.set = instructionSetOf(settings);
  f.minStringLength = settings.Min_string_length;
  // Memory addresses of a DOS program count from its load module, behind the header.
  f.dosAdjustment = view.virtualOffsets && image.isMZ && !image.isPE ? image.dosHeaderSize : 0;
  return f;
}

}  // namespace ryx

// Any bytes as a file on disk, through all that "ryx list" does with one:
// the document's load (image model, imports, relocation marks), the export
// names, the reference scan (either mode) and the listing from where the
// window starts, a few hundred rows in code and in hex. Nothing reads
// outside the file block, and a regular file always loads.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/document/document.h"
#include "core/document/view_modes.h"
#include "core/listing/listing_view.h"
#include "core/listing/listing_walker.h"

namespace {

constexpr uint32_t kRows = 300;

const std::string& inputPath() {
  static const std::string path = "/tmp/ryx-load-list-fuzz-" + std::to_string(getpid()) + ".bin";
  return path;
}

void listRows(ryx::TDocument& document, const ryx::TSettings& settings, bool hex) {
  using namespace ryx;
  TListingView view = listingViewOf(document.view, false, true);
  view.hexMode = hex;
  const TListingContext listing = document.listing(TTraceMarks::Hidden);
  TListingWindow window;
  window.rows = kRows;
  HotSpot spots[kMaxHotSpots];
  THotSpotList spotList{spots, kMaxHotSpots};
  TListingWalker walker =
      listing.walker(view, lineFormatOf(view, document.image(), settings), window, spotList, document.view.TopOffset);
  TListingRow row;
  while (walker.next(row)) spotList.count = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryx;
  if (size > (1 << 16)) return 0;
  std::FILE* out = std::fopen(inputPath().c_str(), "wb");
  if (!out) return 0;
  const bool written = std::fwrite(data, 1, size, out) == size;
  if (std::fclose(out) != 0 || !written) return 0;

  TDocument document;
  if (document.load(inputPath()) != LoadError::None || document.fileSize() != size) __builtin_trap();
  const TSettings settings;
  document.placeViewAfterLoad(settings);
  document.nameExports();
  document.runScan(TScanOptions{size > 0 && (data[0] & 1)}, TScanCallbacks());
  listRows(document, settings, false);
  listRows(document, settings, true);
  return 0;
}

// Any bytes as a file on disk, through all that "ryx list" does with one:
// the load, the image model, the export names, the reference scan (either
// mode) and the listing from where the window starts, a few hundred rows in
// code and in hex. Nothing reads outside the file block, and a regular file
// always loads.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "core/analysis/check_scan.h"
#include "core/document/file_loader.h"
#include "core/image/exports.h"
#include "core/image/image_info.h"
#include "core/listing/listing_view.h"
#include "core/listing/listing_walker.h"
#include "core/listing/relocation_marks.h"
#include "core/settings/settings.h"
#include "core/symbols/listing_annotations.h"

namespace {

constexpr uint32_t kRows = 300;

const std::string& inputPath() {
  static const std::string path = "/tmp/ryx-load-list-fuzz-" + std::to_string(getpid()) + ".bin";
  return path;
}

void listRows(const ryx::TLoadedFile& file, const ryx::TImageInfo& image, const ryx::TListingAnnotations& annotations,
              bool hex) {
  using namespace ryx;
  TListingView view = viewAfterLoad(image, TListingView());
  view.tracePosition = traceStartAfterLoad(image, Settings);
  view.hexMode = hex;
  TBlockLock lock(file.block.get());
  const TRelocationMarks relocations(image, lock.bytes());
  TLineSources src;
  src.image = lock.bytes();
  src.fileSize = file.size;
  src.info = &image;
  src.relocations = relocations.empty() ? nullptr : &relocations;
  TListingWindow window;
  window.rows = kRows;
  HotSpot spots[kMaxHotSpots];
  THotSpotList spotList{spots, kMaxHotSpots};
  TListingWalker walker(annotations.annotate(src), view, lineFormatOf(view, image, Settings), annotations.extras(),
                        window, spotList, topOffsetAfterLoad(image, Settings));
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

  TLoadedFile file = readFileIntoBlock(inputPath());
  if (file.error != LoadError::None || file.size != size) __builtin_trap();
  TImageInfo image;
  image.parse(file.block.get(), file.size, "fuzz.exe");
  TCommentContainer names;
  exportNamesToStore(image, names);
  TRefTables tables;
  std::atomic<bool> stop{false};
  runCheckScan(file.block.get(), file.size, TScanOptions{size > 0 && (data[0] & 1)}, tables, {}, stop);
  const TListingAnnotations annotations(image, names, tables);
  listRows(file, image, annotations, false);
  listRows(file, image, annotations, true);
  return 0;
}

// ryx list FILE [--from OFF] [--lines N | --to OFF] [--hex] [--bits 16|32]
// [--offsets] [--strings] [--relocs]: the rows the listing window paints from
// OFF, one per line, without colour switches and reference markers. Without
// options the view is the one after a load: where the window starts, memory
// addresses and 32-bit code for PE images, file offsets and 16-bit code else.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/number_option.h"
#include "core/document/file_loader.h"
#include "core/image/image_info.h"
#include "core/listing/coloured_runs.h"
#include "core/listing/listing_walker.h"
#include "core/listing/relocation_marks.h"

namespace ryx::cli {
namespace {

constexpr const char* kUsage =
    "usage: ryx list FILE [--from OFF] [--lines N | --to OFF] [--hex] [--bits 16|32] [--offsets] "
    "[--strings] [--relocs]\n";

struct Options {
  std::string file;
  bool hasFrom = false, hasTo = false, hasLines = false;
  uint32_t from = 0, to = 0, lines = 0;
  int bits = 0;  // 0: by the file
  bool hex = false, offsets = false, strings = false, relocs = false;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "ryx list: %s\n", message.c_str());
  return 1;
}

bool flag(const std::string& a, Options& o) {
  bool* target = a == "--hex"       ? &o.hex
                 : a == "--offsets" ? &o.offsets
                 : a == "--strings" ? &o.strings
                 : a == "--relocs"  ? &o.relocs
                                    : nullptr;
  if (target) *target = true;
  return target != nullptr;
}

// Null on success, else the message.
const char* parseOptions(const Args& args, Options& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      if (!o.file.empty()) return "more than one file given";
      o.file = a;
      continue;
    }
    if (flag(a, o)) continue;
    if (i + 1 == args.size()) return "option without a value";
    const std::string& value = args[++i];
    uint32_t n = 0;
    if (a == "--bits") {
      if (value != "16" && value != "32") return "--bits takes 16 or 32";
      o.bits = value == "16" ? 16 : 32;
    } else if (a == "--from" || a == "--to" || a == "--lines") {
      if (!parseNumber(value, n)) return "bad number (hex with 0x, or decimal)";
      if (a == "--from") o.hasFrom = true, o.from = n;
      else if (a == "--to") o.hasTo = true, o.to = n;
      else o.hasLines = true, o.lines = n;
    } else {
      return "unknown option";
    }
  }
  if (o.file.empty()) return "no file given";
  if (o.hasTo && o.hasLines) return "--to and --lines exclude each other";
  return nullptr;
}

}  // namespace

int listCommand(const Args& args) {
  Options o;
  if (const char* error = parseOptions(args, o)) {
    std::fprintf(stderr, "ryx list: %s\n%s", error, kUsage);
    return 1;
  }
  TLoadedFile file = readFileIntoBlock(o.file);
  if (file.error == LoadError::Open) return fail("cannot open " + o.file + ": " + std::strerror(errno));
  if (file.error != LoadError::None)
    return fail("cannot load " + o.file + ": " + loadErrorText(file.error, o.file).text);
  TImageInfo image;
  image.parse(file.block.get(), file.size, o.file);

  const uint32_t from = o.hasFrom ? o.from : topOffsetAfterLoad(image, Settings);
  if (from >= file.size) return fail("--from lies outside the file");
  if (o.hasTo && o.to > file.size) return fail("--to lies outside the file");
  if (o.hasTo && o.to <= from) return fail("--to must lie after --from");

  TListingView view = viewAfterLoad(image, TListingView());
  view.tracePosition = traceStartAfterLoad(image, Settings);
  view.hexMode = o.hex;
  if (o.bits) view.bits = uint32_t(o.bits);
  if (o.offsets) view.virtualOffsets = false;
  view.autoStrings = o.strings;
  view.markRelocations = o.relocs;
  const TLineFormat fmt = lineFormatOf(view, image, Settings);

  TBlockLock lock(file.block.get());
  const TRelocationMarks relocations(image, lock.bytes());
  TLineSources src;
  src.image = lock.bytes();
  src.fileSize = file.size;
  src.info = &image;
  src.relocations = relocations.empty() ? nullptr : &relocations;

  TListingWindow window;
  window.rows = o.hasLines ? o.lines : 0;
  HotSpot spots[kMaxHotSpots];
  THotSpotList spotList{spots, kMaxHotSpots};
  TListingWalker walker(src, view, fmt, TListingExtras(), window, spotList, from);
  TListingRow row;
  if (o.hasLines && o.lines == 0) return 0;
  while (!(o.hasTo && walker.betweenLines() && walker.position() >= o.to) && walker.next(row)) {
    stripMarkup(row.text);
    std::printf("%s\n", row.text);
    spotList.count = 0;  // hot spots are the window's; rows here are not limited by them
  }
  return 0;
}

}  // namespace ryx::cli

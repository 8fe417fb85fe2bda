// ryx list FILE [--from OFF] [--lines N | --to OFF] [--hex] [--bits 16|32]
// [--offsets] [--strings] [--relocs] [--columns N] [--no-scan | --extreme]
// [--map F.map]... [--def F.def]...:
// the rows the listing window paints from OFF once its reference scan has
// ended, one per line, without colour switches and reference markers: export
// names, operand annotations and incoming references included. Reference
// rows wrap at N columns (a window's width; 75 unless given). --no-scan lists
// as the window does when started with -noscan, --extreme after the
// exhaustive scan. Without options the view is the one after a load: where
// the window starts, memory addresses and 32-bit code for PE images, file
// offsets and 16-bit code else. Map and def files name addresses first, in
// the order given, as the window's imports would, the imported name winning
// every conflict.
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/arguments.h"
#include "cli/loaded_document.h"
#include "cli/row_output.h"
#include "core/document/view_modes.h"
#include "core/listing/listing_walker.h"
#include "core/ui/prompt.h"

namespace ryx::cli {
namespace {

constexpr const char* kUsage =
    "usage: ryx list FILE [--from OFF] [--lines N | --to OFF] [--hex] [--bits 16|32] [--offsets] "
    "[--strings] [--relocs] [--columns N] [--no-scan | --extreme] [--map F.map]... [--def F.def]... [--classic]\n";

struct Options {
  std::string file;
  bool hasFrom = false, hasTo = false, hasLines = false;
  uint32_t from = 0, to = 0, lines = 0;
  uint32_t columns = TListingWindow().columns;  // where reference rows wrap
  int bits = 0;  // 0: by the file
  bool hex = false, offsets = false, strings = false, relocs = false, noScan = false, extreme = false;
  bool classic = false;
  std::vector<std::pair<TNameFileKind, std::string>> nameFiles;  // in the order given
};

// Null on success, else the message.
const char* parseOptions(const Args& args, Options& o) {
  TArguments a;
  const char* error = a.split(args, {"--hex", "--offsets", "--strings", "--relocs", "--no-scan", "--extreme", "--classic"},
                              {"--bits", "--from", "--to", "--lines", "--columns"}, {"--map", "--def"});
  if (!error) error = a.bits(o.bits);
  if (!error) error = a.number("--from", o.from);
  if (!error) error = a.number("--to", o.to);
  if (!error) error = a.number("--lines", o.lines);
  if (!error) error = a.number("--columns", o.columns);
  if (error) return error;
  o.file = a.file();
  o.hasFrom = a.has("--from");
  o.hasTo = a.has("--to");
  o.hasLines = a.has("--lines");
  o.hex = a.has("--hex");
  o.offsets = a.has("--offsets");
  o.strings = a.has("--strings");
  o.relocs = a.has("--relocs");
  o.noScan = a.has("--no-scan");
  o.extreme = a.has("--extreme");
  o.classic = a.has("--classic");
  for (const auto& [option, path] : a.repeated())
    o.nameFiles.emplace_back(option == "--map" ? TNameFileKind::Map : TNameFileKind::Def, path);
  if (o.hasTo && o.hasLines) return "--to and --lines exclude each other";
  if (o.noScan && o.extreme) return "--no-scan and --extreme exclude each other";
  return nullptr;
}

}  // namespace

int listCommand(const Args& args) {
  Options o;
  if (const char* error = parseOptions(args, o)) return usageError("list", error, kUsage);
  std::unique_ptr<TDocument> document = loadDocument(o.file, "list");
  if (!document) return 1;
  // What a load and its scan leave behind in the window, with the default
  // settings.
  TSettings settings;
  if (o.classic) settings.Modern_instructions = 0;
  document->placeViewAfterLoad(settings);
  const TImageInfo& image = document->image();

  const uint32_t from = o.hasFrom ? o.from : document->view.TopOffset;
  if (const char* error = checkRange(from, o.hasTo, o.to, document->fileSize())) return commandError("list", error);

  TListingView view = listingViewOf(document->view, false, true);
  view.hexMode = o.hex;
  if (o.bits) view.bits = uint32_t(o.bits);
  if (o.offsets) view.virtualOffsets = false;
  view.autoStrings = o.strings;
  view.markRelocations = o.relocs;
  TLineFormat fmt = lineFormatOf(view, image, settings);
  fmt.plainText = true;

  document->nameExports();
  // The replace dialog's "replace" for every conflict.
  auto replace = [](TNameConflict&) { return int(kConflictReplace); };
  for (const auto& [kind, path] : o.nameFiles)
    if (document->importNames(kind, path, replace, reportingNameFileCallbacks()).refused) return 1;
  if (!o.noScan) document->runScan(TScanOptions{o.extreme, instructionSetOf(settings)}, reportingScanCallbacks());
  // The file as it is: no trace has run.
  const TListingContext listing = document->listing(TTraceMarks::Hidden);
  std::vector<TMessage> faults;

  TListingWindow window;
  window.rows = o.hasLines ? o.lines : 0;
  window.columns = o.columns;
  HotSpot spots[kMaxHotSpots];
  THotSpotList spotList{spots, kMaxHotSpots};
  TListingWalker walker = listing.walker(view, fmt, window, spotList, from, &faults);
  TListingRow row;
  if (o.hasLines && o.lines == 0) return 0;
  TRowOutput out;
  while (!(o.hasTo && walker.betweenLines() && walker.position() >= o.to) && walker.next(row)) {
    if (!faults.empty()) out.flush();
    for (const TMessage& fault : faults) showMessage(fault);
    faults.clear();
    out.line(row.text);
    spotList.count = 0;  // hot spots are the window's; rows here are not limited by them
  }
  return 0;
}

}  // namespace ryx::cli

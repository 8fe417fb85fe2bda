// ryx refs FILE [--extreme]: runs the reference scan to its end in this
// thread and prints the summary the status bar shows, then the four tables:
//   jc TARGET SOURCE                       per jump/call record, table order
//   imp 0x%08X MODULE NAME: OFF OFF ...    per import reference
//   str ID: OFF/KIND ...  and  menu ID: OFF/KIND ...
// Offsets are %08X image offsets.
#include <atomic>
#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/loaded_document.h"
#include "core/analysis/check_scan.h"
#include "core/image/imports.h"
#include "core/util/byte_reader.h"

namespace ryx::cli {
namespace {

constexpr size_t kMaxNameLength = 255;

std::string textAt(const TDocument& document, uint32_t offset) {
  if (offset == kNone) return "?";
  TBlockLock lock(document.block());
  ByteReader file(lock.bytes(), document.fileSize());
  std::string out;
  uint8_t c = 0;
  while (out.size() < kMaxNameLength && file.u8(uint64_t(offset) + out.size(), c) && c) out += char(c);
  return out;
}

void printIdRefs(const char* label, const TIdRefs& table, const char* idFormat) {
  for (const TIdRef& r : table) {
    std::printf("%s ", label);
    std::printf(idFormat, r.id);
    std::printf(":");
    for (const TMIntType& use : r.refs) std::printf(" %08X/%u", use.offset, unsigned(use.kind));
    std::printf("\n");
  }
}

}  // namespace

int refsCommand(const Args& args) {
  TArguments a;
  if (const char* error = a.split(args, {"--extreme", "--classic"}, {}))
    return usageError("refs", error, "usage: ryx refs FILE [--extreme] [--classic]\n");
  std::unique_ptr<TDocument> document = loadDocument(a.file(), "refs");
  if (!document) return 1;
  const bool extreme = a.has("--extreme");

  std::string summary;
  TScanCallbacks callbacks = reportingScanCallbacks();
  callbacks.SetStatus = [&summary](const std::string& text) { summary = text; };
  document->runScan(TScanOptions{extreme, a.has("--classic") ? TInstructionSet::Classic : TInstructionSet::Modern},
                    callbacks);
  const TRefTables& tables = document->refTables();

  std::printf("%s\n", summary.c_str());
  for (const TJCRef& r : tables.JCRefs()->records()) std::printf("jc %08X %08X\n", r.target, r.source);
  for (const TImpRef& r : *tables.ImpRefs()) {
    std::string name = r.nameOffset & 0x80000000u ? ordinalName(r.nameOffset) : textAt(*document, r.nameOffset);
    std::printf("imp 0x%08X %s %s:", r.iatAddress, textAt(*document, r.moduleNameOffset).c_str(), name.c_str());
    for (TMInt site : r.refs) std::printf(" %08X", site);
    std::printf("\n");
  }
  printIdRefs("str", *tables.StrRefs(), "%u");
  printIdRefs("menu", *tables.MenuRefs(), "%d");
  return 0;
}

}  // namespace ryx::cli

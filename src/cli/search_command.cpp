// ryx search FILE [--type T] PHRASE [--case] [--back] [--from OFF] [--all]:
// the search dialog's search from the view offset OFF, one "%08X" line per
// hit. The wrap offer is taken; with --all the search goes on from each hit
// to the end of the file without wrapping again.
#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/loaded_document.h"
#include "core/search/byte_search.h"

namespace ryx::cli {
namespace {

constexpr const char* kUsage =
    "usage: ryx search FILE [--type hex|dec|bytes|ascii|unicode] PHRASE [--case] [--back] [--from OFF] [--all] [--classic]\n";

const char* const kTypeNames[] = {"hex", "dec", "bytes", "ascii", "unicode"};

bool parseType(const std::string& text, SearchType& out) {
  for (uint32_t i = 0; i < 5; ++i)
    if (text == kTypeNames[i]) {
      out = SearchType(i);
      return true;
    }
  return false;
}

int messageError(const TMessage& m) { return commandError("search", m.text); }

}  // namespace

int searchCommand(const Args& args) {
  // FILE and PHRASE are the two words that are neither options nor their values.
  Args rest;
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      words.push_back(a);
      continue;
    }
    rest.push_back(a);
    if ((a == "--type" || a == "--from") && i + 1 < args.size()) rest.push_back(args[++i]);
  }
  if (words.size() != 2) return usageError("search", "takes FILE and PHRASE", kUsage);
  // The file goes first: an option left without its value must not take it.
  rest.insert(rest.begin(), words[0]);
  TArguments a;
  if (const char* error = a.split(rest, {"--case", "--back", "--all", "--classic"}, {"--type", "--from"}))
    return usageError("search", error, kUsage);
  SearchType type = kSearchHexValue;
  if (a.has("--type") && !parseType(a.value("--type"), type))
    return usageError("search", "--type takes hex, dec, bytes, ascii or unicode", kUsage);
  uint32_t from = 0;
  if (const char* error = a.number("--from", from)) return usageError("search", error, kUsage);

  std::unique_ptr<TDocument> document = loadDocument(a.file(), "search");
  if (!document) return 1;
  const TSearchPattern pattern = buildSearchPattern(words[1], type, a.has("--case"));
  if (pattern.refused) return messageError(pattern.refusal);
  const uint32_t size = document->fileSize();
  if (!patternFits(pattern, size)) return messageError(patternTooLongMessage());
  if (from >= size) return usageError("search", "--from lies outside the file", kUsage);

  TBlockLock lock(document->block());
  TByteSearch search(lock.bytes(), size, pattern, a.has("--back"), from, false);
  TSearchResult hit = runSearch(search, [] { return true; });
  if (hit.state != SearchState::Found) return messageError(notFoundMessage());
  do {
    std::printf("%08X\n", hit.offset);
    if (!a.has("--all")) break;
    hit = search.next();
  } while (hit.state == SearchState::Found);
  return 0;
}

}  // namespace ryx::cli

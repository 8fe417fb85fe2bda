/*
 * Builds the resource dialogs' reference lists from the published menu and string tables, and
 * gives a message instead of rows while a needed table is busy. It also formats the string list's
 * line prefixes and searches those lines.
 */
#include "core/analysis/resource_refs.h"

#include <cctype>
#include <cstdio>

#include "core/resources/resource_texts.h"

namespace ryx {
namespace {

TReferenceRow row(uint32_t offset, const TAddressOf& addressOf) {
  char text[40];
  std::snprintf(text, sizeof text, " %.8X  -  :%.8X", offset, addressOf(offset));
  return {text, offset};
}

// Only ASCII letters are folded, so the line search ignores case for them alone.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

}  // namespace

TReferenceList menuReferences(const TRefTables& tables, bool hasItem, uint32_t id, const TAddressOf& addressOf) {
  TReferenceList out;
  auto menus = tables.MenuRefs();
  // The menu list also waits for the string and import tables, through stringTablesReady.
  if (!menus || !stringTablesReady(tables)) {
    out.message = resource_texts::kStillScanning;
    return out;
  }
  if (!hasItem) {
    out.message = resource_texts::kNoMenuItem;
    return out;
  }
  const TIdRef* found = findById(*menus, id);
  if (!found || found->refs.empty()) {
    out.message = resource_texts::kNoReference;
    return out;
  }
  for (const TMIntType& r : found->refs) out.rows.push_back(row(r.offset, addressOf));
  return out;
}

TReferenceList stringReferences(const TRefTables& tables, uint32_t id, uint32_t hiddenUses,
                                const TAddressOf& addressOf) {
  TReferenceList out;
  auto strings = tables.StrRefs();
  if (!strings || !stringTablesReady(tables)) {
    out.message = resource_texts::kStillScanningStrings;
    return out;
  }
  // hiddenUses is a mask of use kinds; plain uses have kind 0 and always show, so mask 2 hides
  // only logical uses. An unknown id gives neither rows nor a message.
  if (const TIdRef* found = findById(*strings, id))
    for (const TMIntType& r : found->refs)
      if ((r.kind & hiddenUses) == 0) out.rows.push_back(row(r.offset, addressOf));
  return out;
}

bool stringTablesReady(const TRefTables& tables) {
  return !tables.busy(TRefTable::StrRefs) && !tables.busy(TRefTable::ImpRefs);
}

std::string stringLinePrefix(uint32_t id) {
  char text[32];
  // Id 101 gives "ID 0x0065 (00101): ".
  std::snprintf(text, sizeof text, "ID 0x%.4X (%.5u): ", id, id);
  return text;
}

int findStringLine(const std::vector<std::string>& texts, int selected, const std::string& phrase) {
  const int n = int(texts.size());
  if (n == 0 || phrase.empty()) return -1;
  const std::string wanted = upper(phrase);
  const int start = selected < 0 || selected >= n ? 0 : (selected + 1) % n;
  for (int k = 0; k < n; ++k) {
    int line = (start + k) % n;
    if (upper(texts[size_t(line)]).find(wanted) != std::string::npos) return line;
  }
  return -1;
}

}  // namespace ryx

// What the resource viewers' reference lists show: the code that uses a menu
// item's or a string's identifier (the scan's menu and string tables), and
// the string list's search and filter.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/analysis/ref_tables.h"

namespace ryx {

struct TReferenceRow {
  std::string text;  // " %.8lX  -  :%.8lX": file offset and memory address
  uint32_t offset = 0;
};

// The rows, or a message in their place (the scan still runs, nothing found).
struct TReferenceList {
  std::vector<TReferenceRow> rows;
  std::string message;
};

using TAddressOf = std::function<uint32_t(uint32_t offset)>;

// The references of the menu item with that id; hasItem false for lines
// without one (popups, separators, braces).
TReferenceList menuReferences(const TRefTables& tables, bool hasItem, uint32_t id, const TAddressOf& addressOf);

// Use kinds that a string's reference list leaves out (kArithmeticUse,
// kLogicalUse bits).
TReferenceList stringReferences(const TRefTables& tables, uint32_t id, uint32_t hiddenUses,
                                const TAddressOf& addressOf);

// The string list is read against the tables only when the scan wrote them.
bool stringTablesReady(const TRefTables& tables);

// The string list's line for an id: "ID 0x%.4X (%.5i): " and the text.
std::string stringLinePrefix(uint32_t id);

// The line of the first text (after `selected`, wrapping once round; from the
// first line when none is selected) that contains the phrase, ignoring ASCII
// case; -1 when none does.
int findStringLine(const std::vector<std::string>& texts, int selected, const std::string& phrase);

}  // namespace ryx

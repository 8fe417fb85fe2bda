// The names of the exported functions, which a load turns into names.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/image/list_rows.h"

namespace ryx {

class ByteReader;
class TImageInfo;

// Memory address and name of an exported function.
using TExportName = std::pair<uint32_t, std::string>;

// Every exported function of a parsed PE image in address order: its name, or
// "ORD: %.4X" (ordinal) when it has none; of two names for one address the
// later comes last, so that it wins when both are stored in turn. An
// unreadable name ends the walk, keeping what was found. `file` holds the
// bytes the image was parsed from.
std::vector<TExportName> exportedNames(const TImageInfo& image, const ByteReader& file);

// Ordinal and RVA of an exported function.
using TExportOrdinal = std::pair<uint32_t, uint32_t>;

enum class TExportTables {
  Read,
  NoDirectory,  // no PE header, or no export directory inside the file
  Cut           // a table of the directory leaves the file
};

// Every nonzero entry of the export address table as (index + ordinal base,
// RVA), ordered by ordinal; empty unless the answer is Read.
TExportTables exportedOrdinals(const TImageInfo& image, const ByteReader& file, std::vector<TExportOrdinal>& out);

// The exports dialog's list: each function's name (or "ORD: %.4X" with the
// biased ordinal) with the file offset of its code (kNone when that maps
// nowhere), sorted. Cut, with the rows found so far, when a name runs past
// the file's end.
TExportTables exportRows(const TImageInfo& image, const ByteReader& file, std::vector<TListRow>& out);

// The address field: "%.8X" with the file offset, or ":%.8X" with the memory
// address when addresses are shown.
std::string exportAddressText(const TImageInfo& image, uint32_t offset, bool showAddresses);

}  // namespace ryx

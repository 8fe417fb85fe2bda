// The names of the exported functions, which a load turns into names.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ryx {

class TImageInfo;

// Memory address and name of an exported function.
using TExportName = std::pair<uint32_t, std::string>;

// Every exported function of a parsed PE image in address order: its name, or
// "ORD: %.4X" (ordinal) when it has none; of two names for one address the
// later comes last, so that it wins when both are stored in turn. An
// unreadable name ends the walk, keeping what was found.
std::vector<TExportName> exportedNames(const TImageInfo& image);

}  // namespace ryx

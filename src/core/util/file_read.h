// Reading a whole small file (a project, a name list) into memory: only a
// regular file, and never more than the size it had when it was opened, so
// a device or a file that keeps growing cannot make the read endless.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ryx {

// Nothing when the path names no regular file or it cannot be opened, or
// when there is no memory for its bytes.
std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path);

}  // namespace ryx

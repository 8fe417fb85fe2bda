// Questions about a path asked before reading or replacing what it names:
// only regular files are read or replaced, since a folder reads as garbage,
// a pipe or device blocks or never ends, and replacing one destroys it.
#pragma once
#include <string>

namespace ryx {

enum class TFileKind { Missing, Regular, Other };

// What the path names, through links; Missing when it cannot be looked at.
TFileKind fileKind(const std::string& path);
// A regular file this process can open for reading.
bool canReadFile(const std::string& path);
// Both paths name one existing file (the same name, a link, another path).
bool isSameFile(const std::string& a, const std::string& b);

}  // namespace ryx

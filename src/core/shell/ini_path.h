// Location of the settings file: beside the program.
#pragma once
#include <string>

namespace ryx {

constexpr const char* kIniName = "RYX-DASM.INI";
constexpr size_t kMaxPath = 260;  // including the terminator

// The settings-file path for the program at modulePath (a Windows path), or
// "" when the result would not fit a kMaxPath buffer: the module path itself
// must be shorter than 258 characters, and the name behind its last
// backslash must fit as well.
std::string formIniPath(const std::string& modulePath);

}  // namespace ryx

// Bytes typed as hexadecimal digit pairs ("B8 01 00 00 00"); blanks between
// and inside the pairs are ignored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ryx {

// False, leaving `out` empty, when the text holds anything but hex digits and
// blanks, an odd number of digits, or no digit at all.
bool parseHexBytes(const std::string& text, std::vector<uint8_t>& out);

}  // namespace ryx

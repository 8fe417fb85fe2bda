// Texts of the status-bar fields and the frame title.
#pragma once
#include <cstdint>
#include <string>

namespace ryx {

class TImageInfo;

std::string sizeText(uint32_t size);                 // "N 字节"
std::string offsetText(uint32_t offset);             // "%.8X", "" for -1
std::string valueText(uint32_t value, bool hide);    // "0x%.8X = %i", "" when hidden
// The main window's title, with the file name (bytes as they are) when given.
std::string frameTitle(const std::string& fileName);
// Why a loaded file shows without the PE header it has; "" when nothing is
// left out.
std::string headerNoteText(const TImageInfo& image);
// The longest prefix of a UTF-8 text that fits maxBytes without splitting a character.
std::string utf8Prefix(const std::string& text, size_t maxBytes);

}  // namespace ryx

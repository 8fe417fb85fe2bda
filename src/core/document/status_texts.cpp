/*
 * Formats the texts shown in the status bar and the main window's title, each from plain values
 * with snprintf or string concatenation.
 */
#include "core/document/status_texts.h"

#include <cstdio>

#include "core/image/image_info.h"
#include "core/settings/settings.h"

namespace ryx {

std::string sizeText(uint32_t size) {
  // Unsigned: files of 2 GiB and more must not show a negative size.
  return std::to_string(size) + " 字节";
}

std::string offsetText(uint32_t offset) {
  // The offset 0xFFFFFFFF is shown as an empty field.
  if (offset == 0xFFFFFFFFu) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%.8X", offset);
  return text;
}

std::string valueText(uint32_t value, bool hide) {
  if (hide) return "";
  char text[32];
  // Shows both readings of the value: 0xFFFFFFFE shows as "0xFFFFFFFE = -2".
  std::snprintf(text, sizeof text, "0x%.8X = %i", value, int32_t(value));
  return text;
}

std::string frameTitle(const std::string& fileName) {
  char text[64];
  std::snprintf(text, sizeof text, "RYX-Dasm - 32/16-bit disassembler v%i.%.2i ALPHA ", kVersionMajor,
                kVersionMinor);
  std::string title = text;
  // Without a file name, the title has no bracketed part.
  if (!fileName.empty()) title += "- [" + fileName + "]";
  return title;
}

std::string utf8Prefix(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string headerNoteText(const TImageInfo& image) {
  return image.isPE32Plus ? "64位 (PE32+) 文件: 不支持, 显示为无 PE 头的文件!" : "";
}

}  // namespace ryx

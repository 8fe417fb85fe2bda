// Small images for the listing tests: bytes loaded as the program loads a
// file (block with zero padding, parsed model), and line formatting helpers
// that show the markup in readable form.
#pragma once
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../pe_builder.h"
#include "core/image/image_info.h"
#include "core/listing/disassembly.h"
#include "core/listing/line_markup.h"

namespace ryx::test {

class ListingImage {
 public:
  explicit ListingImage(const std::vector<uint8_t>& bytes) {
    block_ = TFileBlock::allocate(bytes.size());
    if (!bytes.empty()) std::memcpy(block_->lock(), bytes.data(), bytes.size());
    else block_->lock();
    info.parse(block_->bytes(), uint32_t(bytes.size()), "test.bin");
    src.image = block_->lock();
    src.fileSize = uint32_t(bytes.size());
    src.info = &info;
  }
  explicit ListingImage(const PeBuilder& b) : ListingImage(b.bytes) {}
  explicit ListingImage(const std::string& bytes) : ListingImage(std::vector<uint8_t>(bytes.begin(), bytes.end())) {}

  TImageInfo info;
  TLineSources src;

 private:
  std::unique_ptr<TFileBlock> block_;
};

// Colour switches as "{XX}" and reference markers as "{Mk}".
inline std::string visible(const char* text) {
  std::string out;
  char tmp[8];
  for (const char* p = text; *p; ++p) {
    if ((*p == '\x1E' || *p == '\x1F') && p[1]) {
      std::snprintf(tmp, sizeof tmp, *p == '\x1E' ? "{%.2X}" : "{M%X}", uint8_t(p[1]));
      out += tmp;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

struct FormattedLine {
  std::string text;  // visible()
  uint32_t next;     // where the next line starts
  uint8_t nextState;
};

// Disassembly() of the line at `offset`, shown as visible() text.
inline FormattedLine codeLine(const ListingImage& img, const TLineFormat& fmt, uint32_t offset,
                              uint8_t state = kOutsideString) {
  char text[kListingLineCapacity];
  TLinePosition at{offset, state};
  Disassembly(at, img.src.fileSize, img.src, fmt, text, sizeof text);
  return {visible(text), at.offset, at.stringState};
}

// formatListingLine() of the line at `offset`, with its hot spots.
struct MarkedLine {
  std::string text;
  std::vector<HotSpot> spots;
};
inline MarkedLine markedLine(const ListingImage& img, const TLineFormat& fmt, uint32_t offset) {
  char text[kListingLineCapacity];
  HotSpot spots[10];
  THotSpotList list{spots, 10};
  TLinePosition at{offset, kOutsideString};
  formatListingLine(at, img.src.fileSize, img.src, fmt, TLinePlace(), list, text, sizeof text);
  return {visible(text), std::vector<HotSpot>(spots, spots + list.count)};
}

inline std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace ryx::test

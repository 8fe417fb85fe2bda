// The layout of a PE image saved with every section enlarged: a section whose
// raw data is shorter than its virtual size gets room for all of it, its
// virtual size rounded up to the file alignment, and the sections behind it
// move up. Section headers keep their places in the table; only their raw
// sizes and pointers change (and the relocation and line-number fields, which
// images do not use, become 0). Sections without raw data (raw size 0, such
// as .bss) keep their header values and take no room. Bytes behind the last
// section's raw data follow the moved sections unchanged, and the two header
// fields holding file positions (the COFF symbol table and the certificate
// table) follow the bytes they point to.
//
// Images whose raw data leave gaps, overlap each other or the headers, or lie
// outside the file, a growing section that passes the image's size, and a
// result over 2 GB are refused before anything is written.
#pragma once
#include <cstdint>

#include "core/image/image_info.h"
#include "core/saving/save_message.h"
#include "core/saving/save_plan.h"

namespace ryx {

struct TEnlargedLayout {
  bool refused = false;
  TSaveMessage refusal;  // when refused
  TSavePlan plan;        // otherwise
};

// `info` is the header model of the image's `size` bytes; the headers are
// copied from the image and rewritten where the model places their fields.
TEnlargedLayout enlargedLayout(const uint8_t* image, uint32_t size, const TImageInfo& info);

}  // namespace ryx

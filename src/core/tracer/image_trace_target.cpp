/*
 * Supplies the image-dependent answers of the trace target: how far the header extends, whether
 * the image is a DLL, and import names, which the registry writes into zeroed fixed buffers before
 * they are copied to strings.
 */
#include "core/tracer/image_trace_target.h"

#include <algorithm>

#include "core/image/pe_layout.h"

namespace ryx {

namespace {

// Module and function names are kept to 80 bytes each.
constexpr uint32_t kNameBuffer = 81;

}  // namespace

uint32_t TImageTraceTarget::headerOffset(uint32_t rva) const {
  if (!image_.isPE) return kNone;
  // The header ends at the first of the file size, the lowest section address and the raw start of
  // any section with raw bytes. Example: minVirtualAddress 0x1000 and a section at raw 0x400 end
  // it at 0x400. Non-PE images have none.
  uint32_t end = std::min(image_.fileSize, image_.minVirtualAddress);
  for (const TSection& s : image_.sections)
    if (s.rawSize) end = std::min(end, s.rawPointer);
  return rva < end ? rva : kNone;
}

bool TImageTraceTarget::isDll() const { return image_.isPE && (image_.fields.fileCharacteristics & pe::kImageFileDll); }

bool TImageTraceTarget::importNameAt(const uint8_t* fileBytes, uint32_t address, std::string& module,
                                     std::string& function) const {
  // 81 bytes hold an 80-byte name and its terminator.
  char moduleText[kNameBuffer] = {}, functionText[kNameBuffer] = {};
  if (!imports_.importNameAt(image_, ByteReader(fileBytes, image_.fileSize), address, moduleText, kNameBuffer,
                             functionText, kNameBuffer))
    return false;
  // The output strings change only on success; on failure the caller's values are left as they
  // were.
  module = moduleText;
  function = functionText;
  return true;
}

bool TImageTraceTarget::importNameOf(uint32_t value, std::string& module, std::string& function) const {
  char moduleText[kNameBuffer] = {}, functionText[kNameBuffer] = {};
  if (!imports_.importNameOf(image_, value, moduleText, kNameBuffer, functionText, kNameBuffer)) return false;
  module = moduleText;
  function = functionText;
  return true;
}

}  // namespace ryx

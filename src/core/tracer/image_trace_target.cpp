#include "core/tracer/image_trace_target.h"

namespace ryx {

namespace {

// Module and function names are kept to 80 bytes each.
constexpr uint32_t kNameBuffer = 81;
// The file header's characteristics, after the PE signature and four fields.
constexpr uint32_t kCharacteristics = 22;
constexpr uint16_t kImageFileDll = 0x2000;

}  // namespace

bool TImageTraceTarget::isDll() const {
  if (!image_.isPE) return false;
  TBlockLock lock(image_.hImage);
  return ByteReader(lock.bytes(), image_.fileSize).u16or0(uint64_t(image_.peOffset) + kCharacteristics) & kImageFileDll;
}

bool TImageTraceTarget::importNameAt(uint32_t address, std::string& module, std::string& function) const {
  char moduleText[kNameBuffer] = {}, functionText[kNameBuffer] = {};
  if (!imports_.importNameAt(image_, address, moduleText, kNameBuffer, functionText, kNameBuffer)) return false;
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

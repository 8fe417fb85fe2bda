#include "core/tracer/image_trace_target.h"

namespace ryx {

bool TImageTraceTarget::importNameAt(const uint8_t* fileBytes, uint32_t address, std::string& module,
                                     std::string& function) const {
  // Module and function names are kept to 80 bytes each.
  char moduleText[81] = {}, functionText[81] = {};
  if (!imports_.importNameAt(image_, ByteReader(fileBytes, image_.fileSize), address, moduleText, sizeof moduleText, functionText, sizeof functionText))
    return false;
  module = moduleText;
  function = functionText;
  return true;
}

}  // namespace ryx

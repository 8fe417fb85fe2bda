#include "core/tracer/image_trace_target.h"

namespace ryx {

namespace {

// Module and function names are kept to 80 bytes each.
constexpr uint32_t kNameBuffer = 81;

}  // namespace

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

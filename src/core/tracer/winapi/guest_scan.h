// scanf for the guest: the input and the format are texts read from guest
// memory, the values go through the pointers the arguments hold.
#pragma once
#include <cstdint>
#include <string>

#include "core/tracer/winapi/api_call.h"

namespace ryx::winapi {

// Reads `input` by `format` (both as UTF-16 units) and stores the values
// through the pointer dwords at `args` onwards. The count of stored
// values, or -1 when the input ends before the first conversion. wide: the
// wscanf family, where %s stores UTF-16 text and %S ANSI text.
uint32_t scanGuest(TApiCall& c, const std::u16string& input, const std::u16string& format, uint32_t args, bool wide);

}  // namespace ryx::winapi

// printf formatting for the guest: the format text and the arguments come
// from guest memory, the conversions are C's own (flags, width, precision,
// the length modifiers of the Microsoft runtime: h, l, ll, I64, I32, w, z).
#pragma once
#include <cstdint>
#include <string>

#include "core/tracer/winapi/api_call.h"

namespace ryx::winapi {

// Formats `format` with the argument dwords read from guest memory at
// `args` onwards (a va_list or the stack). Texts longer than the cap are cut.
// wide: the wprintf family, where %s takes a UTF-16 text and %S an ANSI one.
std::string formatGuest(TApiCall& c, const std::string& format, uint32_t args, bool wide = false);

}  // namespace ryx::winapi

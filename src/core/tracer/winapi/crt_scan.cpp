// The C runtime's scanf family over texts in guest memory.
#include "core/tracer/winapi/api_table.h"

#include <iterator>

#include "core/tracer/winapi/guest_scan.h"

namespace ryx::winapi {
namespace {

constexpr uint32_t kMaxText = 0x10000;

// A text as UTF-16 units: ANSI bytes widen one by one. At most `count`
// characters (ucrt's buffer count; all bits set for none).
std::u16string unitsOf(TApiCall& c, uint32_t at, bool wide, uint32_t count = kMaxText) {
  std::u16string s;
  const uint32_t unit = wide ? 2 : 1;
  for (uint32_t i = 0; i < count && i < kMaxText; ++i) {
    uint8_t b[2] = {};
    if (!c.read(at + unit * i, b, unit) || (b[0] | b[1]) == 0) break;
    s += char16_t(b[0] | b[1] << 8);
  }
  return s;
}

// Arguments: the input at arg `text`, the format after it, the pointers
// from `args` on.
void scan(TApiCall& c, uint32_t text, uint32_t format, uint32_t args, bool wide, uint32_t count = kMaxText) {
  if (!c.arg(text) || !c.arg(format)) return c.returns(0xFFFFFFFF);
  c.returns(scanGuest(c, unitsOf(c, c.arg(text), wide, count), unitsOf(c, c.arg(format), wide), args, wide));
}

uint32_t stackArgs(TApiCall& c, uint32_t i) { return c.regs().reg(4) + 4 + 4 * i; }

const TApiFunction kFunctions[] = {
    {"sscanf", [](TApiCall& c) { scan(c, 0, 1, stackArgs(c, 2), false); }, "ss"},
    {"swscanf", [](TApiCall& c) { scan(c, 0, 1, stackArgs(c, 2), true); }, "ww"},
    {"vsscanf", [](TApiCall& c) { scan(c, 0, 1, c.arg(2), false); }, "ssp"},
    {"vswscanf", [](TApiCall& c) { scan(c, 0, 1, c.arg(2), true); }, "wwp"},
    // ucrt: two dwords of options, the input and its count, the format, the locale, the va_list.
    {"__stdio_common_vsscanf", [](TApiCall& c) { scan(c, 2, 4, c.arg(6), false, c.arg(3)); }, "ddsdspp"},
    {"__stdio_common_vswscanf", [](TApiCall& c) { scan(c, 2, 4, c.arg(6), true, c.arg(3)); }, "ddwdwpp"},
};

}  // namespace

const TApiGroup kCrtScan = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

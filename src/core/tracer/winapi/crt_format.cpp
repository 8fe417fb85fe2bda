// The C runtime's output: the printf family with real formatting, puts and
// the stream writes. Every stream is the console; what the program writes
// is kept in the process. The streams are small blocks the runtime hands
// out by address.
#include "core/tracer/winapi/api_table.h"

#include <algorithm>
#include <iterator>

#include "core/tracer/winapi/guest_format.h"

namespace ryx::winapi {
namespace {

constexpr uint32_t kMaxText = 0x100000;
constexpr uint32_t kStreamSize = 32, kStreamCount = 3;
// ucrt's option: a buffer too small gives the length, not -1.
constexpr uint32_t kStandardSnprintf = 2;

std::string textOf(TApiCall& c, uint32_t at) {
  std::string s;
  c.text(at, s, kMaxText);
  return s;
}

uint32_t toConsole(TApiCall& c, const std::string& text) {
  c.process.console += text;
  return uint32_t(text.size());
}

// Writes a formatted text into a buffer of `size` bytes (none: unbounded);
// the length, or -1 when it did not fit and standard is not asked.
uint32_t toBuffer(TApiCall& c, uint32_t buffer, uint64_t size, const std::string& text, bool standard) {
  const uint64_t room = std::min<uint64_t>(size, kMaxText);
  if (room == 0) return standard ? uint32_t(text.size()) : 0xFFFFFFFF;
  const uint32_t n = uint32_t(std::min<uint64_t>(text.size(), room - 1));
  c.write(buffer, text.data(), n);
  const uint8_t zero = 0;
  c.write(buffer + n, &zero, 1);
  return n == text.size() || standard ? uint32_t(text.size()) : 0xFFFFFFFF;
}

std::string formatted(TApiCall& c, uint32_t formatArg, uint32_t args) {
  return formatGuest(c, textOf(c, c.arg(formatArg)), args);
}

// The wide forms: the format is UTF-16, the text written to a buffer too.
std::string wideFormatted(TApiCall& c, uint32_t formatArg, uint32_t args) {
  std::string format;
  c.wideText(c.arg(formatArg), format, kMaxText);
  return formatGuest(c, format, args, true);
}

uint32_t toWideBuffer(TApiCall& c, uint32_t buffer, uint32_t size, const std::string& text, bool standard) {
  if (size == 0) return standard ? uint32_t(text.size()) : 0xFFFFFFFF;
  const uint32_t n = c.copyText(buffer, std::min(size, kMaxText), text, true);
  return n == text.size() || standard ? uint32_t(text.size()) : 0xFFFFFFFF;
}

// Address of argument i on the stack (for the ... forms).
uint32_t stackArgs(TApiCall& c, uint32_t i) { return c.regs().reg(4) + 4 + 4 * i; }

void streams(TApiCall& c) {
  if (!c.process.streams) c.process.streams = c.process.heap.allocate(kStreamSize * kStreamCount);
}

const TApiFunction kFunctions[] = {
    {"printf", [](TApiCall& c) { c.returns(toConsole(c, formatted(c, 0, stackArgs(c, 1)))); }, "s"},
    {"vprintf", [](TApiCall& c) { c.returns(toConsole(c, formatted(c, 0, c.arg(1)))); }, "sp"},
    {"fprintf", [](TApiCall& c) { c.returns(toConsole(c, formatted(c, 1, stackArgs(c, 2)))); }, "ps"},
    {"vfprintf", [](TApiCall& c) { c.returns(toConsole(c, formatted(c, 1, c.arg(2)))); }, "psp"},
    {"sprintf", [](TApiCall& c) { c.returns(toBuffer(c, c.arg(0), kMaxText, formatted(c, 1, stackArgs(c, 2)), true)); }, "ps"},
    {"vsprintf", [](TApiCall& c) { c.returns(toBuffer(c, c.arg(0), kMaxText, formatted(c, 1, c.arg(2)), true)); }, "psp"},
    {"_snprintf", [](TApiCall& c) { c.returns(toBuffer(c, c.arg(0), c.arg(1), formatted(c, 2, stackArgs(c, 3)), false)); }, "pds"},
    {"snprintf", [](TApiCall& c) { c.returns(toBuffer(c, c.arg(0), c.arg(1), formatted(c, 2, stackArgs(c, 3)), true)); }, "pds"},
    {"_vsnprintf", [](TApiCall& c) { c.returns(toBuffer(c, c.arg(0), c.arg(1), formatted(c, 2, c.arg(3)), false)); }, "pdsp"},
    {"vsnprintf", [](TApiCall& c) { c.returns(toBuffer(c, c.arg(0), c.arg(1), formatted(c, 2, c.arg(3)), true)); }, "pdsp"},
    {"__stdio_common_vfprintf", [](TApiCall& c) { c.returns(toConsole(c, formatted(c, 3, c.arg(5)))); }, "ddpspp"},
    {"__stdio_common_vsprintf", [](TApiCall& c) {
       c.returns(toBuffer(c, c.arg(2), c.arg(3), formatted(c, 4, c.arg(6)), (c.arg(0) & kStandardSnprintf) != 0));
     }, "ddpdspp"},
    {"__stdio_common_vfwprintf", [](TApiCall& c) { c.returns(toConsole(c, wideFormatted(c, 3, c.arg(5)))); }, "ddpwpp"},
    {"__stdio_common_vswprintf", [](TApiCall& c) {
       c.returns(toWideBuffer(c, c.arg(2), c.arg(3), wideFormatted(c, 4, c.arg(6)), (c.arg(0) & kStandardSnprintf) != 0));
     }, "ddpdwpp"},
    {"puts", [](TApiCall& c) { toConsole(c, textOf(c, c.arg(0)) + "\n"); c.returns(0); }, "s"},
    {"fputs", [](TApiCall& c) { toConsole(c, textOf(c, c.arg(0))); c.returns(0); }, "sp"},
    {"putchar", [](TApiCall& c) { toConsole(c, std::string(1, char(c.arg(0)))); c.returns(c.arg(0) & 0xFF); }, "d"},
    {"fputc", [](TApiCall& c) { toConsole(c, std::string(1, char(c.arg(0)))); c.returns(c.arg(0) & 0xFF); }, "dp"},
    {"putc", [](TApiCall& c) { toConsole(c, std::string(1, char(c.arg(0)))); c.returns(c.arg(0) & 0xFF); }, "dp"},
    {"fwrite", [](TApiCall& c) {
       const uint64_t bytes = uint64_t(c.arg(1)) * c.arg(2);
       std::string text(size_t(std::min<uint64_t>(bytes, kMaxText)), '\0');
       if (!c.read(c.arg(0), text.data(), uint32_t(text.size()))) return c.returns(0);
       toConsole(c, text);
       c.returns(c.arg(1) ? uint32_t(text.size() / c.arg(1)) : 0);
     }, "pddp"},
    {"fflush", [](TApiCall& c) { c.returns(0); }, "p"},
    {"setvbuf", [](TApiCall& c) { c.returns(0); }, "ppdd"},
    {"__acrt_iob_func", [](TApiCall& c) {
       streams(c);
       c.returns(c.process.streams + kStreamSize * std::min(c.arg(0), kStreamCount - 1));
     }, "d"},
    {"__iob_func", [](TApiCall& c) { streams(c); c.returns(c.process.streams); }, ""},
};

}  // namespace

const TApiGroup kCrtFormat = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

// kernel32's console. Its output is kept in the process; reading it waits
// for the user.
#include "core/tracer/winapi/api_table.h"

#include <algorithm>
#include <iterator>

namespace ryx::winapi {
namespace {

// The standard-device ids that GetStdHandle takes. Each one maps to one of the fixed console
// handles: kConsoleInput, kConsoleOutput or kConsoleError.
constexpr uint32_t kStdInput = 0xFFFFFFF6, kStdOutput = 0xFFFFFFF5, kStdError = 0xFFFFFFF4;
constexpr uint32_t kInvalidHandle = 0xFFFFFFFF;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kFileTypeChar = 2;
// What a console write takes in one call.
constexpr uint32_t kMaxWrite = 0x10000;

// Only the output and error handles accept writes, so a write to the input handle is refused.
bool isOutput(uint32_t handle) { return handle == kConsoleOutput || handle == kConsoleError; }

void stdHandle(TApiCall& c) {
  // An id other than the three standard ones gives kInvalidHandle and leaves the last error as it
  // was.
  const uint32_t which = c.arg(0);
  c.returns(which == kStdInput    ? kConsoleInput
            : which == kStdOutput ? kConsoleOutput
            : which == kStdError  ? kConsoleError
                                  : kInvalidHandle);
}

// Writes arg 2 units of arg 1 to the console handle arg 0; the count goes
// to arg 3.
void write(TApiCall& c, bool wide) {
  if (!isOutput(c.arg(0))) {
    c.lastError(kErrorInvalidHandle);
    return c.returns(0);
  }
  // A longer write is cut to kMaxWrite units, and the caller is told that cut count was written.
  const uint32_t count = std::min(c.arg(2), kMaxWrite);
  std::string text;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t b[2] = {};
    // One unit is read per step. If any read fails, the call returns 0 and none of the text
    // gathered so far reaches the console.
    if (!c.read(c.arg(1) + (wide ? 2 : 1) * i, b, wide ? 2 : 1)) return c.returns(0);
    // A wide unit whose high byte is nonzero becomes '?', so only units up to 0xFF pass through
    // unchanged.
    text += char(wide && b[1] ? '?' : b[0]);
  }
  c.process.console += text;
  if (c.arg(3)) c.put32(c.arg(3), count);
  c.returns(1);
}

// Each entry holds the exported name, its handler and one letter per argument, in order.
const TApiFunction kFunctions[] = {
    {"GetStdHandle", stdHandle, "d"},
    {"SetStdHandle", [](TApiCall& c) { c.returns(1); }, "dp"},
    {"WriteFile", [](TApiCall& c) { write(c, false); }, "ppdpp"},
    {"WriteConsoleA", [](TApiCall& c) { write(c, false); }, "ppdpp"},
    {"WriteConsoleW", [](TApiCall& c) { write(c, true); }, "ppdpp"},
    {"ReadConsoleA", [](TApiCall& c) { c.waits(0); }, "ppdpp"},
    {"ReadConsoleW", [](TApiCall& c) { c.waits(0); }, "ppdpp"},
    {"ReadConsoleInputA", [](TApiCall& c) { c.put32(c.arg(3), 0); c.waits(1); }, "ppdp"},
    {"ReadConsoleInputW", [](TApiCall& c) { c.put32(c.arg(3), 0); c.waits(1); }, "ppdp"},
    {"SetConsoleTitleA", [](TApiCall& c) { c.returns(1); }, "s"},
    {"SetConsoleTitleW", [](TApiCall& c) { c.returns(1); }, "w"},
    {"GetConsoleMode", [](TApiCall& c) { c.returns(c.put32(c.arg(1), 3) ? 1 : 0); }, "pp"},
    {"SetConsoleMode", [](TApiCall& c) { c.returns(1); }, "pd"},
    {"GetConsoleCP", [](TApiCall& c) { c.returns(437); }, ""},
    {"GetConsoleOutputCP", [](TApiCall& c) { c.returns(437); }, ""},
    {"SetConsoleCtrlHandler", [](TApiCall& c) { c.returns(1); }, "pd"},
    {"FreeConsole", [](TApiCall& c) { c.returns(1); }, ""},
    {"AllocConsole", [](TApiCall& c) { c.returns(1); }, ""},
    {"GetFileType", [](TApiCall& c) {
       const uint32_t h = c.arg(0);
       // All three console handles report the character type. Any other handle, including an open
       // file, gets 0.
       c.returns(h == kConsoleInput || isOutput(h) ? kFileTypeChar : 0);
     }, "p"},
    {"FlushFileBuffers", [](TApiCall& c) { c.returns(1); }, "p"},
};

}  // namespace

const TApiGroup kKernel32Console = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

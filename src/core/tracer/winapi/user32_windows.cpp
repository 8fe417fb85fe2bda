// user32 as far as start-up and the first wait need it: window classes and
// windows get plausible handles, and the calls that hand control to the
// user (a message loop, a modal dialog, a message box) end the step with a
// wait; going on, they return the answer documented in the README.
#include "core/tracer/winapi/api_table.h"

#include <algorithm>
#include <iterator>

namespace ryx::winapi {
namespace {

// The answer MessageBoxA/W and DialogBoxParamA/W pass to waits, the same value as pressing OK;
// GetMessageA/W wait with 0 instead.
constexpr uint32_t kIdOk = 1;
// Fixed handles that do not come from lastHandle, so every GetDesktopWindow call returns one value
// and both Monitor* calls agree with each other.
constexpr uint32_t kDesktopWindow = 0x10010, kMonitor = 0x10001;

// Laid out like a Win32 RECT: four signed 32-bit edges in guest memory order, with the all-zero
// default being the empty rectangle IntersectRect writes when nothing overlaps.
struct TRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Reads the 16 bytes at a guest address as unsigned words and reinterprets them as signed edges;
// when the read fails, `r` is left as it was.
bool readRect(TApiCall& c, uint32_t at, TRect& r) {
  uint32_t v[4];
  if (!c.read(at, v, sizeof v)) return false;
  r = {int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])};
  return true;
}

bool writeRect(TApiCall& c, uint32_t at, const TRect& r) {
  const uint32_t v[4] = {uint32_t(r.left), uint32_t(r.top), uint32_t(r.right), uint32_t(r.bottom)};
  return c.write(at, v, sizeof v);
}

// Each call returns a new value 4 above the last one handed out, through the process-wide counter
// the other user32 group also advances: a counter at 0x100 returns 0x104, then 0x108.
void handle(TApiCall& c) { c.returns(c.process.lastHandle += 4); }
void one(TApiCall& c) { c.returns(1); }
void zero(TApiCall& c) { c.returns(0); }

// Each entry holds the exported name, its handler and one letter per argument, with s and w where
// the A and W forms take narrow and wide strings.
const TApiFunction kFunctions[] = {
    {"MessageBoxA", [](TApiCall& c) { c.waits(kIdOk); }, "pssd"},
    {"MessageBoxW", [](TApiCall& c) { c.waits(kIdOk); }, "pwwd"},
    {"GetMessageA", [](TApiCall& c) { c.waits(0); }, "ppdd"},
    {"GetMessageW", [](TApiCall& c) { c.waits(0); }, "ppdd"},
    {"DialogBoxParamA", [](TApiCall& c) { c.waits(kIdOk); }, "pppdp"},
    {"DialogBoxParamW", [](TApiCall& c) { c.waits(kIdOk); }, "pppdp"},
    {"RegisterClassA", handle, "p"},
    {"RegisterClassW", handle, "p"},
    {"RegisterClassExA", handle, "p"},
    {"RegisterClassExW", handle, "p"},
    {"CreateWindowExA", handle, "dssdddddpppp"},
    {"CreateWindowExW", handle, "dwwdddddpppp"},
    {"ShowWindow", zero, "pd"},
    {"UpdateWindow", one, "p"},
    {"LoadIconA", handle, "pp"},
    {"LoadIconW", handle, "pp"},
    {"LoadCursorA", handle, "pp"},
    {"LoadCursorW", handle, "pp"},
    {"LoadAcceleratorsW", handle, "pp"},
    {"GetSystemMetrics", [](TApiCall& c) { c.returns(c.arg(0) == 0 ? 1024 : c.arg(0) == 1 ? 768 : 0); }, "d"},
    {"GetDC", handle, "p"},
    {"ReleaseDC", one, "pp"},
    {"SetProcessDPIAware", one, ""},
    {"PostQuitMessage", zero, "d"},
    {"GetDesktopWindow", [](TApiCall& c) { c.returns(kDesktopWindow); }, ""},
    {"RegisterWindowMessageA", [](TApiCall& c) { c.returns(c.process.lastMessage++); }, "s"},
    {"RegisterWindowMessageW", [](TApiCall& c) { c.returns(c.process.lastMessage++); }, "w"},
    {"SetTimer", handle, "pddp"},
    {"KillTimer", one, "pd"},
    {"GetSysColor", zero, "d"},
    {"GetSysColorBrush", handle, "d"},
    {"SetProcessDpiAwarenessContext", one, "p"},
    {"RegisterClipboardFormatA", [](TApiCall& c) { c.returns(c.process.lastMessage++); }, "s"},
    {"RegisterClipboardFormatW", [](TApiCall& c) { c.returns(c.process.lastMessage++); }, "w"},
    {"GetMonitorInfoW", [](TApiCall& c) {
       // One 1024x768 monitor: rcMonitor, rcWork, the primary flag.
       const uint32_t info = c.arg(1);
       // Written from info + 4, past the size field: rcMonitor and rcWork both 0,0,1024,768, then
       // the primary-monitor flag.
       const uint32_t fields[9] = {0, 0, 1024, 768, 0, 0, 1024, 768, 1};
       bool ok = true;
       // The && stops the writes at the first put32 that fails, and the call then returns 0; any
       // fields already written stay written.
       for (uint32_t i = 0; i < 9; ++i) ok = ok && c.put32(info + 4 + 4 * i, fields[i]);
       c.returns(ok ? 1 : 0);
     }, "pp"},
    {"SetMenu", one, "pp"},
    {"GetDpiForSystem", [](TApiCall& c) { c.returns(96); }, ""},
    {"LoadMenuA", handle, "ps"},
    {"LoadMenuW", handle, "pw"},
    {"MonitorFromRect", [](TApiCall& c) { c.returns(kMonitor); }, "pd"},
    {"MonitorFromWindow", [](TApiCall& c) { c.returns(kMonitor); }, "pd"},
    {"LoadStringA", zero, "pdpd"},
    {"LoadStringW", zero, "pdpd"},
    {"LoadImageA", handle, "psdddd"},
    {"LoadImageW", handle, "pwdddd"},
    {"GetSubMenu", handle, "pd"},
    {"DestroyWindow", one, "p"},
    {"GetClientRect", [](TApiCall& c) { c.returns(writeRect(c, c.arg(1), {0, 0, 1024, 768}) ? 1 : 0); }, "pp"},
    {"IntersectRect", [](TApiCall& c) {
       // Both source rectangles are read before anything is written, so arg 0 may be the same
       // address as arg 1 or arg 2.
       TRect a, b;
       if (!readRect(c, c.arg(1), a) || !readRect(c, c.arg(2), b)) return c.returns(0);
       // Largest left and top, smallest right and bottom: a = {0,0,10,10} and b = {5,5,20,20} give
       // {5,5,10,10}.
       const TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
       const bool empty = r.left >= r.right || r.top >= r.bottom;
       // Precedence makes this (written && !empty) ? 1 : 0, so disjoint rectangles still have the
       // zero rectangle written but return 0.
       c.returns(writeRect(c, c.arg(0), empty ? TRect{} : r) && !empty ? 1 : 0);
     }, "ppp"},
    // Letters of the Latin alphabets; the emulated Windows knows no other script.
    {"IsCharAlphaW", [](TApiCall& c) {
       const uint32_t ch = c.arg(0) & 0xFFFF;
       // OR-ing with 0x20 folds A–Z onto a–z, and unsigned wraparound makes anything below 'a'
       // fail the < 26 test; the second range takes Latin-1 and Latin Extended letters except ×
       // and ÷.
       c.returns((ch | 0x20) - 'a' < 26 || (ch >= 0xC0 && ch <= 0x24F && ch != 0xD7 && ch != 0xF7) ? 1 : 0);
     }, "d"},
};

}  // namespace

const TApiGroup kUser32Windows = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

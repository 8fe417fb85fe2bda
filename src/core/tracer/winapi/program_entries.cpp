// The entries through which Wine's small programs hand their whole work to
// a DLL, answered as the emulated system, which has no control panel
// applets, help files, browser, installer database, codecs or performance
// counters, would: a call that opens a window and runs its message loop
// waits for the user and then returns as if the window was closed; the
// others return at once with nothing found or nothing to do.
#include "core/tracer/winapi/api_table.h"

#include <iterator>

namespace ryx::winapi {
namespace {

constexpr uint32_t kErrorSuccess = 0, kInstallUiLevelDefault = 1, kErrorInstallUserExit = 1602;

void closed(TApiCall& c) { c.waits(0); }

const TApiFunction kShell[] = {
    // The control panel's window; its loop ends when it closes.
    {"Control_RunDLLW", closed, "ppwd"},
    {"Control_RunDLLA", closed, "ppsd"},
    {"Control_RunDLL", closed, "ppsd"},
};

const TApiFunction kOthers[] = {
    // hhctrl: the help viewer's window and loop.
    {"doWinMain", closed, "ps"},
    // ieframe's IEWinMain, imported by ordinal: the browser's window and loop.
    {"ORD: 0065", closed, "sd"},
    // msi: the user interface level set before returns the one before, the
    // default; an installation the user is asked about ends as cancelled.
    {"MsiSetInternalUI", [](TApiCall& c) {
       if (c.arg(1)) c.put32(c.arg(1), 0);
       c.returns(kInstallUiLevelDefault);
     }, "dp"},
    {"MsiInstallProductW", [](TApiCall& c) { c.waits(kErrorInstallUserExit); }, "ww"},
    {"MsiGetFileVersionW", [](TApiCall& c) { c.returns(2); }, "wpppp"},  // not found
    {"MsiMessageBoxW", [](TApiCall& c) { c.waits(1); }, "pwwddd"},  // IDOK
    {"MsiEnableLogW", [](TApiCall& c) { c.returns(kErrorSuccess); }, "dwd"},
    // msvfw32: no codec is installed.
    {"ICInfo", [](TApiCall& c) { c.returns(0); }, "ddp"},
    {"ICOpen", [](TApiCall& c) { c.returns(0); }, "ddd"},
    // winmm: nor any other driver.
    {"OpenDriver", [](TApiCall& c) { c.returns(0); }, "wwd"},
    // loadperf: no counters to load or remove; the call succeeds.
    {"LoadPerfCounterTextStringsW", [](TApiCall& c) { c.returns(kErrorSuccess); }, "wd"},
    {"LoadPerfCounterTextStringsA", [](TApiCall& c) { c.returns(kErrorSuccess); }, "sd"},
    {"UnloadPerfCounterTextStringsW", [](TApiCall& c) { c.returns(kErrorSuccess); }, "wd"},
    {"UnloadPerfCounterTextStringsA", [](TApiCall& c) { c.returns(kErrorSuccess); }, "sd"},
};

}  // namespace

const TApiGroup kShellEntries = {kShell, std::size(kShell)};
const TApiGroup kProgramEntries = {kOthers, std::size(kOthers)};

}  // namespace ryx::winapi

// kernel32: the process, its modules, threads, start-up facts, the last
// error, version and time. Time is the emulated clock: it starts at a fixed
// date and moves on with every call that reads it.
#include "core/tracer/winapi/api_table.h"

#include <cstdint>
#include <iterator>

namespace ryx::winapi {
namespace {

// The last error lives at kTebLastError inside this block, and GetLastError reads it from there.
constexpr uint32_t kTeb = TTraceMemory::kTebAddress;
// These are pseudo-handles for the caller itself. TerminateProcess acts only on kCurrentProcess.
constexpr uint32_t kCurrentProcess = 0xFFFFFFFF, kCurrentThread = 0xFFFFFFFE;
constexpr uint64_t kStartTime = 0x01D5C03669050000ull;  // 2020-01-01 00:00 UTC as a FILETIME
constexpr uint32_t kClockStep = 10000;                   // 1 ms a reading
constexpr uint32_t kErrorProcNotFound = 127, kErrorModNotFound = 126, kErrorAccessDenied = 5,
                   kErrorMrMidNotFound = 317;

// UTF-16 units before the zero of a text (at most 0x7FFE).
uint32_t unitCount(TApiCall& c, uint32_t at) {
  // Counting stops at a zero unit, at unreadable memory or at 0x7FFE units. That cap keeps twice
  // the count, plus 2, within 16 bits.
  uint32_t n = 0;
  uint8_t b[2] = {1, 0};
  while (n < 0x7FFE && c.read(at + 2 * n, b, 2) && (b[0] | b[1])) ++n;
  return n;
}

// The shared clock advances before it is returned, so no two readings are equal. Starting from a
// clock of 0, the first GetTickCount sees 1 and the next one sees 2.
uint64_t tick(TApiCall& c) { return c.process.clock += kClockStep; }

std::string moduleName(TApiCall& c, uint32_t at, bool wide) {
  std::string name;
  // A null or unreadable name gives an empty string, which callers treat as a missing module.
  if (at && !(wide ? c.wideText(at, name, 260) : c.text(at, name, 260))) return {};
  return name;
}

// libgcc's DLL is never loaded here: MinGW's start-up asks for it and,
// without it, registers the program's frame tables with its own static
// unwinder, which then finds them when an exception is thrown.
bool isGccRuntime(const std::string& name) {
  std::string lower;
  // Only ASCII letters are lowered. rfind at position 0 is a prefix test, so "LIBGCC_S_DW2-1.DLL"
  // matches.
  for (char ch : name) lower += char(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  return lower.rfind("libgcc_s", 0) == 0;
}

void moduleHandle(TApiCall& c, bool wide) {
  const uint32_t at = c.arg(0);
  // A null name asks for the traced image itself.
  if (at == 0) return c.returns(c.target().imageBase());
  const std::string name = moduleName(c, at, wide);
  c.returns(name.empty() || isGccRuntime(name) ? 0 : c.target().findOrAddModule(name));
  // The last error is set only when no handle came back.
  if (!c.eax) c.lastError(kErrorModNotFound);
}

void loadLibrary(TApiCall& c, bool wide) {
  const std::string name = moduleName(c, c.arg(0), wide);
  c.returns(name.empty() ? 0 : c.target().findOrAddModule(name));
  if (!c.eax) c.lastError(kErrorModNotFound);
}

void procAddress(TApiCall& c) {
  const uint32_t module = c.arg(0), at = c.arg(1);
  std::string name;
  // By ordinal, or in the traced image itself: not known here.
  if (at < 0x10000 || module == c.target().imageBase() || !c.text(at, name, 256)) {
    c.lastError(kErrorProcNotFound);
    return c.returns(0);
  }
  // The target turns the module and name into an address. A result of 0 sets the not-found error.
  c.returns(c.target().resolveImport(module, name));
  if (!c.eax) c.lastError(kErrorProcNotFound);
}

void moduleFileName(TApiCall& c, bool wide) {
  const uint32_t module = c.arg(0);
  std::string path = kGuestProgramPath;
  // A null handle or the image's own handle gives the program's path. Any other module gets one
  // fixed system path.
  if (module && module != c.target().imageBase()) path = "C:\\windows\\system32\\module.dll";
  c.returns(c.copyText(c.arg(1), c.arg(2), path, wide));
}

void startupInfo(TApiCall& c) {
  // STARTUPINFO is 68 bytes, all zero except cb, its own size, at offset 0.
  constexpr uint32_t kSize = 68;
  const uint8_t zero[kSize] = {};
  c.write(c.arg(0), zero, kSize);
  c.put32(c.arg(0), kSize);
}

void commandLine(TApiCall& c, bool wide) {
  const std::string line = std::string("\"") + kGuestProgramPath + "\"";
  // Each width is built once and its guest address kept in the process, so repeated calls return
  // the same pointer. The path is wrapped in quotes.
  uint32_t& copy = wide ? c.process.commandLineW : c.process.commandLineA;
  if (!copy) copy = wide ? c.newWideText(line) : c.newText(line);
  c.returns(copy);
}

// OSVERSIONINFO: Windows 7 SP1.
void versionEx(TApiCall& c) {
  const uint32_t info = c.arg(0);
  // Offsets 4, 8, 12 and 16 hold the major version, minor version, build and platform id. The size
  // field at offset 0 is left as the caller set it.
  c.put32(info + 4, 6);
  c.put32(info + 8, 1);
  c.put32(info + 12, 7601);
  c.put32(info + 16, 2);
  c.returns(1);
}

void systemInfo(TApiCall& c) {
  const uint32_t info = c.arg(0);
  const uint32_t fields[] = {0, 0x1000, 0x10000, 0x7FFEFFFF, 1, 1, 586, 0x10000, 0x00000006};
  // Nine dwords are filled in order from the start of SYSTEM_INFO.
  for (uint32_t i = 0; i < std::size(fields); ++i) c.put32(info + 4 * i, fields[i]);
}

void fileTime(TApiCall& c) {
  // The FILETIME is the start time plus the clock in 100-ns units, written low word first.
  const uint64_t t = kStartTime + tick(c);
  c.put32(c.arg(0), uint32_t(t));
  c.put32(c.arg(0) + 4, uint32_t(t >> 32));
}

// No profile file exists: the default (arg 2) is the value.
void privateProfileString(TApiCall& c, bool wide) {
  std::string fallback;
  // A null default leaves the text empty. The default is then copied into buffer arg 3, which
  // holds arg 4 units.
  if (c.arg(2)) wide ? c.wideText(c.arg(2), fallback, 4096) : c.text(c.arg(2), fallback, 4096);
  c.returns(c.copyText(c.arg(3), c.arg(4), fallback, wide));
}

// A delay-loaded import: the descriptor names the module, its name table
// the function of the thunk; the thunk gets the function's value.
void delayLoaded(TApiCall& c) {
  const uint32_t base = c.arg(0), descriptor = c.arg(1), thunk = c.arg(4);
  // Offsets 4, 12 and 16 of the delay-load descriptor hold the RVAs of the module name, the
  // address table and the name table.
  const uint32_t names = base + c.u32(descriptor + 16), addresses = base + c.u32(descriptor + 12);
  std::string module, name;
  // The thunk's offset into the address table picks the matching name-table entry. For example, a
  // thunk at addresses + 8 reads names + 8.
  const uint32_t entry = c.u32(names + (thunk - addresses));
  // A set high bit means import by ordinal, which returns 0; otherwise the name follows a two-byte
  // hint. On any failure the thunk is left untouched.
  if (!c.text(base + c.u32(descriptor + 4), module, 260) || (entry & 0x80000000) || !c.text(base + entry + 2, name, 256))
    return c.returns(0);
  c.returns(c.target().resolveImport(c.target().findOrAddModule(module), name));
  // The resolved address is stored in the thunk as well as returned.
  c.put32(thunk, c.eax);
}

const TApiFunction kFunctions[] = {
    {"ResolveDelayLoadedAPI", delayLoaded, "pppppd"},
    {"OpenProcess", [](TApiCall& c) { c.lastError(kErrorAccessDenied); c.returns(0); }, "ddd"},
    {"CreateProcessA", [](TApiCall& c) { c.lastError(kErrorAccessDenied); c.returns(0); }, "ssppddpspp"},
    {"CreateProcessW", [](TApiCall& c) { c.lastError(kErrorAccessDenied); c.returns(0); }, "wwppddpwpp"},
    {"FormatMessageA", [](TApiCall& c) { c.lastError(kErrorMrMidNotFound); c.returns(0); }, "dpddpdp"},
    {"FormatMessageW", [](TApiCall& c) { c.lastError(kErrorMrMidNotFound); c.returns(0); }, "dpddpdp"},
    {"RtlInitUnicodeString", [](TApiCall& c) {
       // Length is in bytes and excludes the zero. For example, "abc" gives Length 6 and
       // MaximumLength 8, and the unit cap keeps both within 16 bits.
       const uint32_t bytes = c.arg(1) ? 2 * unitCount(c, c.arg(1)) : 0;
       c.put16(c.arg(0), uint16_t(bytes));
       c.put16(c.arg(0) + 2, uint16_t(c.arg(1) ? bytes + 2 : 0));
       // The buffer pointer goes at offset 4. A null text gives zero lengths and a null buffer.
       c.put32(c.arg(0) + 4, c.arg(1));
     }, "pw"},
    {"MulDiv", [](TApiCall& c) {
       const int64_t d = int32_t(c.arg(2));
       // The product is taken in 64 bits, so it cannot overflow. Half the divisor's magnitude,
       // with the product's sign, is added before dividing. For example, 7*1/2 gives (7+1)/2 = 4
       // and -7*1/2 gives (-7-1)/2 = -4.
       const int64_t p = int64_t(int32_t(c.arg(0))) * int32_t(c.arg(1));
       // Rounded half away from zero; a zero divisor or a result beyond 32 bits gives -1.
       const int64_t q = d == 0 ? -1 : (p + (p < 0 ? -1 : 1) * (d < 0 ? -d : d) / 2) / d;
       // The -1 chosen for a zero divisor leaves here as 0xFFFFFFFF, the same value as an
       // out-of-range result.
       c.returns(q > INT32_MAX || q < INT32_MIN ? 0xFFFFFFFF : uint32_t(q));
     }, "ddd"},
    {"SetPriorityClass", [](TApiCall& c) { c.returns(1); }, "pd"},
    {"GetPriorityClass", [](TApiCall& c) { c.returns(0x20); }, "p"},
    {"GetPrivateProfileStringA", [](TApiCall& c) { privateProfileString(c, false); }, "ssspds"},
    {"GetPrivateProfileStringW", [](TApiCall& c) { privateProfileString(c, true); }, "wwwpdw"},
    {"NtCreateEvent", [](TApiCall& c) {
       // Event handles come from the same counter as file handles, four apart. Each one is written
       // through arg 0, and status 0 means success.
       c.put32(c.arg(0), c.process.lastHandle += 4);
       c.returns(0);
     }, "pdpdd"},
    {"wine_get_version", [](TApiCall& c) {
       // The text is made once and its address kept for every later call.
       if (!c.process.version) c.process.version = c.newText("emulated");
       c.returns(c.process.version);
     }, ""},
    {"RtlAddVectoredExceptionHandler", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "dp"},
    {"AddVectoredExceptionHandler", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "dp"},
    {"NtOpenSection", [](TApiCall& c) { c.returns(0xC0000034); }, "pdp"},  // no such object
    {"LdrDisableThreadCalloutsForDll", [](TApiCall& c) { c.returns(0); }, "p"},
    {"RtlSetUnhandledExceptionFilter", [](TApiCall&) {}, "p"},
    // Wine's debug channels: every class is off and nothing is printed. The
    // texts a program formats for them still get their own copy, since the
    // caller's buffer is gone when the copy is read.
    {"__wine_dbg_header", [](TApiCall& c) { c.returns(0xFFFFFFFF); }, "dps", true},
    {"__wine_dbg_get_channel_flags", [](TApiCall& c) { c.returns(0); }, "p", true},
    {"__wine_dbg_strdup", [](TApiCall& c) {
       std::string text;
       // The copy is made in guest memory. The call returns 0 if the text cannot be read.
       c.returns(c.text(c.arg(0), text) ? c.newText(text) : 0);
     }, "s", true},
    {"__wine_dbg_output", [](TApiCall& c) {
       std::string text;
       // Nothing is printed; the call returns the text's length as if it had been.
       c.returns(c.text(c.arg(0), text) ? uint32_t(text.size()) : 0);
     }, "s", true},
    {"IsWow64Process", [](TApiCall& c) { c.returns(c.put32(c.arg(1), 0) ? 1 : 0); }, "pp"},
    {"GetComputerNameW", [](TApiCall& c) {
       // arg 1 points to the buffer size in units, read on entry and overwritten with the copy's
       // result.
       const uint32_t size = c.u32(c.arg(1));
       c.put32(c.arg(1), c.copyText(c.arg(0), size, "TRACED", true));
       // "TRACED" needs 7 units including its zero, so a size of 6 or less reports failure.
       c.returns(size > 6 ? 1 : 0);
     }, "pp"},
    // The computer keeps its name.
    {"SetComputerNameExA", [](TApiCall& c) { c.lastError(kErrorAccessDenied); c.returns(0); }, "ds"},
    {"SetComputerNameExW", [](TApiCall& c) { c.lastError(kErrorAccessDenied); c.returns(0); }, "dw"},
    {"GetDriveTypeW", [](TApiCall& c) { c.returns(3); }, "w"},
    {"SetCurrentDirectoryW", [](TApiCall& c) { c.returns(1); }, "w"},
    {"GetPrivateProfileSectionW", [](TApiCall& c) {
       // put32 writes two zero UTF-16 units at once, which needs room for at least 2 units.
       if (c.arg(2) >= 2) c.put32(c.arg(1), 0);  // an empty section: two zeros
       c.returns(0);
     }, "wpdw"},
    {"GetPrivateProfileIntA", [](TApiCall& c) { c.returns(c.arg(2)); }, "ssds"},
    {"GetPrivateProfileIntW", [](TApiCall& c) { c.returns(c.arg(2)); }, "wwdw"},
    {"ExitProcess", [](TApiCall& c) { c.ends(c.arg(0)); }, "d"},
    {"TerminateProcess", [](TApiCall& c) {
       // Only the pseudo-handle for this process ends the trace. Any other handle returns 0 and
       // the program runs on.
       if (c.arg(0) == kCurrentProcess) return c.ends(c.arg(1));
       c.returns(0);
     }, "pd"},
    {"GetModuleHandleA", [](TApiCall& c) { moduleHandle(c, false); }, "s"},
    {"GetModuleHandleW", [](TApiCall& c) { moduleHandle(c, true); }, "w"},
    {"GetModuleHandleExW", [](TApiCall& c) {
       // The flags in arg 0 are ignored. A null name gives the image base, and the call always
       // reports success.
       c.put32(c.arg(2), c.arg(1) ? c.target().findOrAddModule(moduleName(c, c.arg(1), true)) : c.target().imageBase());
       c.returns(1);
     }, "dwp"},
    {"LoadLibraryA", [](TApiCall& c) { loadLibrary(c, false); }, "s"},
    {"LoadLibraryW", [](TApiCall& c) { loadLibrary(c, true); }, "w"},
    {"LoadLibraryExA", [](TApiCall& c) { loadLibrary(c, false); }, "spd"},
    {"LoadLibraryExW", [](TApiCall& c) { loadLibrary(c, true); }, "wpd"},
    {"FreeLibrary", [](TApiCall& c) { c.returns(1); }, "p"},
    {"GetProcAddress", procAddress, "ps"},
    {"GetModuleFileNameA", [](TApiCall& c) { moduleFileName(c, false); }, "ppd"},
    {"GetModuleFileNameW", [](TApiCall& c) { moduleFileName(c, true); }, "ppd"},
    {"GetStartupInfoA", startupInfo, "p"},
    {"GetStartupInfoW", startupInfo, "p"},
    {"GetCommandLineA", [](TApiCall& c) { commandLine(c, false); }, ""},
    {"GetCommandLineW", [](TApiCall& c) { commandLine(c, true); }, ""},
    {"GetCurrentProcess", [](TApiCall& c) { c.returns(kCurrentProcess); }, ""},
    {"GetCurrentThread", [](TApiCall& c) { c.returns(kCurrentThread); }, ""},
    {"GetCurrentProcessId", [](TApiCall& c) { c.returns(TTraceMemory::kProcessId); }, ""},
    {"GetCurrentThreadId", [](TApiCall& c) { c.returns(TTraceMemory::kThreadId); }, ""},
    {"GetLastError", [](TApiCall& c) { c.returns(c.u32(kTeb + TTraceMemory::kTebLastError)); }, ""},
    {"SetLastError", [](TApiCall& c) { c.lastError(c.arg(0)); }, "d"},
    {"RtlGetLastWin32Error", [](TApiCall& c) { c.returns(c.u32(kTeb + TTraceMemory::kTebLastError)); }, ""},
    {"RtlSetLastWin32Error", [](TApiCall& c) { c.lastError(c.arg(0)); }, "d"},
    {"GetVersion", [](TApiCall& c) { c.returns(0x1DB10106); }, ""},
    {"GetVersionExA", versionEx, "p"},
    {"GetVersionExW", versionEx, "p"},
    {"RtlGetVersion", [](TApiCall& c) { versionEx(c); c.returns(0); }, "p"},
    {"GetSystemInfo", systemInfo, "p"},
    {"GetNativeSystemInfo", systemInfo, "p"},
    {"IsProcessorFeaturePresent", [](TApiCall& c) { c.returns(0); }, "d"},
    {"IsDebuggerPresent", [](TApiCall& c) { c.returns(0); }, ""},
    {"SetUnhandledExceptionFilter", [](TApiCall& c) { c.returns(0); }, "p"},
    {"UnhandledExceptionFilter", [](TApiCall& c) { c.returns(0); }, "p"},
    {"SetErrorMode", [](TApiCall& c) { c.returns(0); }, "d"},
    {"GetErrorMode", [](TApiCall& c) { c.returns(0); }, ""},
    {"GetSystemTimeAsFileTime", fileTime, "p"},
    {"GetSystemTimePreciseAsFileTime", fileTime, "p"},
    {"GetTickCount", [](TApiCall& c) { c.returns(uint32_t(tick(c) / kClockStep)); }, ""},
    {"NtGetTickCount", [](TApiCall& c) { c.returns(uint32_t(tick(c) / kClockStep)); }, ""},
    {"GetTickCount64", [](TApiCall& c) { c.returns64(tick(c) / kClockStep); }, ""},
    {"QueryPerformanceCounter", [](TApiCall& c) {
       // The raw clock, in 100-ns units, serves as the counter, matching the frequency of
       // 10,000,000 set below.
       const uint64_t t = tick(c);
       c.put32(c.arg(0), uint32_t(t));
       c.put32(c.arg(0) + 4, uint32_t(t >> 32));
       c.returns(1);
     }, "p"},
    {"QueryPerformanceFrequency", [](TApiCall& c) {
       // Ten million counts a second is one count per 100-ns clock unit.
       c.put32(c.arg(0), 10000000);
       c.put32(c.arg(0) + 4, 0);
       c.returns(1);
     }, "p"},
    {"Sleep", [](TApiCall& c) { tick(c); }, "d"},
    {"DisableThreadLibraryCalls", [](TApiCall& c) { c.returns(1); }, "p"},
};

}  // namespace

const TApiGroup kKernel32Process = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

// The C runtime's start-up and end: argv and the environment (one argument,
// the program's path; no variables), the runtime's variables handed out by
// address, the constructor tables _initterm runs, exit.
#include "core/tracer/winapi/api_table.h"

#include <iterator>

namespace ryx::winapi {
namespace {

// The runtime's variables, one dword each, in one heap block.
enum TVariable : uint32_t { kArgc, kArgv, kWargv, kEnviron, kWenviron, kCommode, kFmode, kAcmdln, kWcmdln, kErrno,
                            // Each enumerator's value is its slot index, so variable v lives at
                            // crtVariables + 4 * v. The values array in variable() must list the
                            // variables in this same order.
                            kVariableCount };

// Builds the block on first use and returns the address of v's slot; for example, kEnviron (3)
// sits at block + 12. If the block cannot be allocated it returns 0, and the next call tries
// again.
uint32_t variable(TApiCall& c, TVariable v) {
  TEmulatedProcess& p = c.process;
  if (!p.crtVariables) {
    p.crtVariables = p.heap.allocate(4 * kVariableCount);
    if (!p.crtVariables) return 0;
    const std::string path = kGuestProgramPath;
    // argv becomes {path, null} and wargv the same in UTF-16. Each environment is a lone null,
    // which is an empty list.
    p.argv = p.heap.allocate(8);
    c.put32(p.argv, c.newText(path));
    c.put32(p.argv + 4, 0);
    p.wargv = p.heap.allocate(8);
    c.put32(p.wargv, c.newWideText(path));
    c.put32(p.wargv + 4, 0);
    p.environment = p.heap.allocate(4);
    c.put32(p.environment, 0);
    p.wenvironment = p.heap.allocate(4);
    c.put32(p.wenvironment, 0);
    // argc is 1. acmdln and wcmdln point at the same path texts that argv and wargv hold. commode,
    // fmode and errno start at 0.
    const uint32_t values[kVariableCount] = {1, p.argv, p.wargv, p.environment, p.wenvironment, 0, 0,
                                             c.u32(p.argv), c.u32(p.wargv), 0};
    for (uint32_t i = 0; i < kVariableCount; ++i) c.put32(p.crtVariables + 4 * i, values[i]);
  }
  return p.crtVariables + 4 * v;
}

void mainArgs(TApiCall& c, bool wide) {
  // Reads through the variable slots, so a value the guest has stored there since start-up is what
  // comes back through the three out-pointers.
  c.put32(c.arg(0), c.u32(variable(c, kArgc)));
  c.put32(c.arg(1), c.u32(variable(c, wide ? kWargv : kArgv)));
  c.put32(c.arg(2), c.u32(variable(c, wide ? kWenviron : kEnviron)));
  c.returns(0);
}

// Serves the __p_ accessors: it returns the slot's address, through which the guest reads and
// writes the variable.
template <TVariable v>
void addressOf(TApiCall& c) {
  c.returns(variable(c, v));
}

// Returns the slot's current value instead of its address.
template <TVariable v>
void valueOf(TApiCall& c) {
  c.returns(c.u32(variable(c, v)));
}

// The functions atexit registered run, last first, then ExitProcess with
// exit's code, reached by the return of the last of them.
void exitProgram(TApiCall& c) {
  if (c.process.atExit.empty()) return c.ends(c.arg(0));
  // The list is reversed so the last registered function runs first. It is then cleared, so a
  // second exit does not run the functions again.
  c.guestCalls.assign(c.process.atExit.rbegin(), c.process.atExit.rend());
  c.process.atExit.clear();
  const uint32_t exitProcess = c.target().resolveImport(c.target().findOrAddModule("kernel32.dll"), "ExitProcess");
  if (!exitProcess) return c.ends(c.arg(0));
  // ExitProcess is queued last, so the final atexit function returns into it.
  c.guestCalls.push_back(exitProcess);
}

// The non-null entries of the table [arg 0, arg 1) run in order.
void initTerm(TApiCall& c) {
  constexpr uint32_t kMaxEntries = 0x10000;
  const uint32_t begin = c.arg(0), end = c.arg(1);
  // Steps one dword at a time and stops at end or after 0x10000 entries. An unreadable entry reads
  // as 0 and is skipped like a null one. With end <= begin, nothing is queued.
  for (uint32_t at = begin; at < end && (at - begin) / 4 < kMaxEntries; at += 4)
    if (const uint32_t f = c.u32(at)) c.guestCalls.push_back(f);
  // 0 is also _initterm_e's success value. The queued functions run in table order after this call
  // returns.
  c.returns(0);
}

void zero(TApiCall& c) { c.returns(0); }

// Seconds since 1970 on the emulated clock (2020-01-01 at the start).
void time(TApiCall& c) {
  constexpr uint32_t kStartSeconds = 1577836800;
  // The clock has 10,000,000 ticks per second; for example, 25,000,000 ticks give 1577836802.
  c.returns(kStartSeconds + uint32_t(c.process.clock / 10000000));
  // This runs after returns, so the value stored is the one just placed in EAX.
  if (c.arg(0)) c.put32(c.arg(0), c.eax);
}

// Most start-up hooks simply succeed with 0. exit when no atexit functions are registered, _exit,
// quick_exit and abort (with code 3) end the program directly.
const TApiFunction kFunctions[] = {
    {"__set_app_type", zero, "d"},
    {"_set_app_type", zero, "d"},
    {"__getmainargs", [](TApiCall& c) { mainArgs(c, false); }, "pppdp"},
    {"__wgetmainargs", [](TApiCall& c) { mainArgs(c, true); }, "pppdp"},
    {"_configure_narrow_argv", zero, "d"},
    {"_configure_wide_argv", zero, "d"},
    {"_initialize_narrow_environment", zero, ""},
    {"_initialize_wide_environment", zero, ""},
    {"_get_initial_narrow_environment", valueOf<kEnviron>, ""},
    {"_get_initial_wide_environment", valueOf<kWenviron>, ""},
    {"__p___argc", addressOf<kArgc>, ""},
    {"__p___argv", addressOf<kArgv>, ""},
    {"__p___wargv", addressOf<kWargv>, ""},
    {"__p__environ", addressOf<kEnviron>, ""},
    {"__p__wenviron", addressOf<kWenviron>, ""},
    {"__p__commode", addressOf<kCommode>, ""},
    {"__p__fmode", addressOf<kFmode>, ""},
    {"__p__acmdln", addressOf<kAcmdln>, ""},
    {"__p__wcmdln", addressOf<kWcmdln>, ""},
    {"_errno", addressOf<kErrno>, ""},
    {"_set_fmode", zero, "d"},
    {"_set_new_mode", zero, "d"},
    {"_configthreadlocale", zero, "d"},
    {"__setusermatherr", zero, "p"},
    {"_setusermatherr", zero, "p"},
    {"_controlfp", [](TApiCall& c) { c.returns(0x0009001F); }, "dd"},
    {"_controlfp_s", zero, "pdd"},
    {"_fpreset", zero, ""},
    {"__lconv_init", zero, ""},
    {"_initterm", initTerm, "pp"},
    {"_initterm_e", initTerm, "pp"},
    {"atexit", [](TApiCall& c) { c.process.atExit.push_back(c.arg(0)); c.returns(0); }, "p"},
    {"_crt_atexit", [](TApiCall& c) { c.process.atExit.push_back(c.arg(0)); c.returns(0); }, "p"},
    {"_onexit", [](TApiCall& c) { c.process.atExit.push_back(c.arg(0)); c.returns(c.arg(0)); }, "p"},
    {"__dllonexit", [](TApiCall& c) { c.returns(c.arg(0)); }, "ppp"},
    {"_register_onexit_function", zero, "pp"},
    {"_initialize_onexit_table", zero, "p"},
    {"_execute_onexit_table", zero, "p"},
    {"_crt_at_quick_exit", zero, "p"},
    {"_register_thread_local_exe_atexit_callback", zero, "p"},
    {"_seh_filter_exe", zero, "dp"},
    {"_cexit", zero, ""},
    {"_c_exit", zero, ""},
    {"exit", exitProgram, "d"},
    {"_exit", [](TApiCall& c) { c.ends(c.arg(0)); }, "d"},
    {"quick_exit", [](TApiCall& c) { c.ends(c.arg(0)); }, "d"},
    {"abort", [](TApiCall& c) { c.ends(3); }, ""},
    {"signal", zero, "dp"},
    {"_time32", time, "p"},
    {"_time64", [](TApiCall& c) { time(c); c.put32(c.arg(0) + 4, 0); c.edx = 0; }, "p"},
    {"_fileno", [](TApiCall& c) { c.returns(1); }, "p"},
};

}  // namespace

const TApiGroup kCrtStartup = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

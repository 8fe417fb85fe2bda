// The state of the process the emulated Windows runs for a trace: its heap,
// TLS slots, the strings the CRT hands out, the console's output, the exit
// code, and the log of emulated calls. It belongs to the trace state and a
// new trace starts it again; nothing in it reaches the host.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/tracer/winapi/guest_heap.h"

namespace ryx {

// One emulated call as the log shows it.
struct TApiCallRecord {
  uint32_t site = 0;   // memory address of the calling instruction
  std::string text;    // MODULE!NAME(arguments) = result
};

// A qsort under way: a binary insertion sort, one guest comparison a step.
// Element `next` goes into the sorted part before it, somewhere in
// [low, high).
struct TSortState {
  uint32_t base = 0, count = 0, size = 0, compare = 0;
  uint32_t next = 1, low = 0, high = 1;
};

class TEmulatedProcess {
 public:
  TEmulatedProcess(uint32_t heapBase, uint32_t heapSize) : heap(heapBase, heapBase ? heapSize : 0) {}

  winapi::TGuestHeap heap;
  uint64_t tlsUsed = 0;      // one bit per TLS slot of the thread block
  uint32_t exitCode = 0;
  std::string console;       // what the program wrote to its console
  std::vector<TApiCallRecord> log;
  // The status text of the last step's emulated call ("" when it has none):
  // an ended program, a wait for the user, a function not emulated.
  std::string status;
  // Guest copies made once: the command line (ANSI, UTF-16), argv, the
  // environment, the CRT's variables handed out by address.
  uint32_t commandLineA = 0, commandLineW = 0, argv = 0, wargv = 0, environment = 0, wenvironment = 0;
  uint32_t crtVariables = 0, streams = 0, locale = 0, version = 0;
  uint32_t malloc = 0;  // ole32's IMalloc object
  uint32_t dialogError = 0;  // what CommDlgExtendedError answers
  uint32_t lastHandle = 0x100;  // handles handed out count up from here
  uint32_t lastMessage = 0xC000;
  uint32_t random = 1;             // the C runtime's rand state  // RegisterWindowMessage's numbers
  uint64_t clock = 0;           // the emulated clock, in 100 ns since the start
  std::map<uint32_t, uint32_t> openFiles;
  std::vector<TSortState> sorts;  // the innermost qsort last (a comparison may sort too)
  std::vector<uint32_t> atExit;  // functions exit runs, last registered first  // handle of the traced file -> read position
};

// The console's handles.
constexpr uint32_t kConsoleInput = 3, kConsoleOutput = 7, kConsoleError = 11;

// The traced file's path in the emulated file system.
constexpr const char* kGuestProgramPath = "C:\\Program Files\\Traced\\PROGRAM.EXE";

}  // namespace ryx

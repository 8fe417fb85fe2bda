// Process-wide state of the program: settings path, start-up switches,
// functions bound at run time and the status lock.
#pragma once
#include <windows.h>

#include <cstdint>

namespace ryx::win {

extern char IniPath[260];
extern uint32_t NoScan;
extern uint32_t CtrlDown;

using GetScrollInfoFn = BOOL(WINAPI*)(HWND, int, LPSCROLLINFO);
using LoadImageFn = HANDLE(WINAPI*)(HINSTANCE, LPCSTR, UINT, int, int, UINT);
using Ctl3dSubclassCtlFn = BOOL(WINAPI*)(HWND);
using Ctl3dSubclassDlgFn = BOOL(WINAPI*)(HWND, WORD);
extern GetScrollInfoFn pGetScrollInfo;
extern LoadImageFn pLoadImage;
extern Ctl3dSubclassCtlFn pCtl3dSubclassCtl;
extern Ctl3dSubclassDlgFn pCtl3dSubclassDlg;

// Guards the status text.
extern CRITICAL_SECTION StatusLock;

// Whether the value field and the two gauges are in the status bar.
extern uint32_t ValueGadgetShown;
extern uint32_t ScanGaugesShown;

// Creates the status lock for its lifetime.
struct TProcessLocks {
  TProcessLocks();
  ~TProcessLocks();
};

// Holds a critical section for the length of a block.
class TCriticalLock {
 public:
  explicit TCriticalLock(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
  ~TCriticalLock() { LeaveCriticalSection(&cs_); }
  TCriticalLock(const TCriticalLock&) = delete;
  TCriticalLock& operator=(const TCriticalLock&) = delete;

 private:
  CRITICAL_SECTION& cs_;
};

}  // namespace ryx::win

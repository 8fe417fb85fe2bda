// The system functions bound at run time, and a scoped critical-section lock.
#pragma once
#include <windows.h>

namespace ryx::win {

using GetScrollInfoFn = BOOL(WINAPI*)(HWND, int, LPSCROLLINFO);
using LoadImageFn = HANDLE(WINAPI*)(HINSTANCE, LPCSTR, UINT, int, int, UINT);
using Ctl3dSubclassCtlFn = BOOL(WINAPI*)(HWND);
using Ctl3dSubclassDlgFn = BOOL(WINAPI*)(HWND, WORD);
extern GetScrollInfoFn pGetScrollInfo;
extern LoadImageFn pLoadImage;
extern Ctl3dSubclassCtlFn pCtl3dSubclassCtl;
extern Ctl3dSubclassDlgFn pCtl3dSubclassDlg;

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

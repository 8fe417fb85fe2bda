#include "win/shell/globals.h"

namespace ryx::win {

char IniPath[260] = "";
uint32_t NoScan = 0;
uint32_t CtrlDown = 0;
GetScrollInfoFn pGetScrollInfo = nullptr;
LoadImageFn pLoadImage = nullptr;
Ctl3dSubclassCtlFn pCtl3dSubclassCtl = nullptr;
Ctl3dSubclassDlgFn pCtl3dSubclassDlg = nullptr;
CRITICAL_SECTION StatusLock;
uint32_t ValueGadgetShown = 0;
uint32_t ScanGaugesShown = 0;

TProcessLocks::TProcessLocks() {
  InitializeCriticalSection(&StatusLock);
}

TProcessLocks::~TProcessLocks() {
  DeleteCriticalSection(&StatusLock);
}

}  // namespace ryx::win

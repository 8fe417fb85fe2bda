// Optional system functions bound at run time.
#pragma once
#include <windows.h>

namespace ryx::win {

struct TRuntimeLibraries {
  HMODULE user32 = nullptr;
  HMODULE ctl3d = nullptr;
};

// A system library by name from the system directory only: a library of the
// same name beside the program or in the current directory never loads.
HMODULE LoadSystemLibrary(const wchar_t* name);

// Binds GetScrollInfo and LoadImageA from USER32, and the 3-D control
// functions from CTL3D32 when that library is present (it is absent on
// current systems, which is no reason for a message).
TRuntimeLibraries BindRuntimeFunctions();
void FreeRuntimeLibraries(TRuntimeLibraries& libraries);

}  // namespace ryx::win

/*
 * Storage for the optional system function pointers; each starts null until BindRuntimeFunctions
 * sets it.
 */
#include "win/shell/globals.h"

namespace ryx::win {

GetScrollInfoFn pGetScrollInfo = nullptr;
LoadImageFn pLoadImage = nullptr;
Ctl3dSubclassCtlFn pCtl3dSubclassCtl = nullptr;
Ctl3dSubclassDlgFn pCtl3dSubclassDlg = nullptr;

}  // namespace ryx::win

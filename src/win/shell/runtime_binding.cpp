/*
 * Loads USER32 and CTL3D32 from the system directory and stores the addresses of optional
 * functions in the shared global pointers. FreeRuntimeLibraries nulls every one of those pointers
 * before it frees either library. A missing library or export leaves its pointer null.
 */
#include "win/shell/runtime_binding.h"

#include "core/ui/prompt.h"
#include "win/shell/globals.h"

namespace ryx::win {
namespace {

template <class Fn>
Fn Bind(HMODULE library, const char* name, const char* failure) {
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  // A missing export still returns null, after the failure text is shown.
  if (!fn) showMessage({failure, "导入错误!"});
  return fn;
}

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* name) {
  return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

TRuntimeLibraries BindRuntimeFunctions() {
  TRuntimeLibraries libs;
  libs.user32 = LoadSystemLibrary(L"USER32.DLL");
  if (!libs.user32) {
    showMessage({"不能载入 USER32.DLL! 这究竟是?!?!? 奇怪...", "USER32.DLL 没发现??? 如何是有这个可能的??", MsgIcon::Exclamation});
  } else {
    pGetScrollInfo = Bind<GetScrollInfoFn>(libs.user32, "GetScrollInfo", "不能得到获取GetScrollInfo地址!!");
    pLoadImage = Bind<LoadImageFn>(libs.user32, "LoadImageA", "不能得到LoadImage地址!!");
  }
  // A missing CTL3D32 leaves both Ctl3d pointers null and shows no message, unlike a missing
  // USER32.
  libs.ctl3d = LoadSystemLibrary(L"CTL3D32.DLL");
  if (libs.ctl3d) {
    pCtl3dSubclassCtl = Bind<Ctl3dSubclassCtlFn>(libs.ctl3d, "Ctl3dSubclassCtl", "不能得到Ctl3dSubclassCtl 地址!!");
    pCtl3dSubclassDlg = Bind<Ctl3dSubclassDlgFn>(libs.ctl3d, "Ctl3dSubclassDlg", "不能得到Ctl3dSubclassDlg 地址!!");
  }
  return libs;
}

void FreeRuntimeLibraries(TRuntimeLibraries& libs) {
  pCtl3dSubclassCtl = nullptr;
  pCtl3dSubclassDlg = nullptr;
  pGetScrollInfo = nullptr;
  pLoadImage = nullptr;
  if (libs.ctl3d) FreeLibrary(libs.ctl3d);
  if (libs.user32) FreeLibrary(libs.user32);
  libs = {};
}

}  // namespace ryx::win

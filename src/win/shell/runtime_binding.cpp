#include "win/shell/runtime_binding.h"

#include <string>

#include "core/ui/prompt.h"
#include "win/shell/globals.h"

namespace ryx::win {
namespace {

std::wstring Directory(std::wstring path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
}

HMODULE LoadFrom(const std::wstring& directory, const wchar_t* name) {
  if (directory.empty()) return nullptr;
  std::wstring full = directory + name;
  return LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

template <class Fn>
Fn Bind(HMODULE library, const char* name, const char* failure) {
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  if (!fn) showMessage(failure, "导入错误!");
  return fn;
}

}  // namespace

HMODULE LoadLocalOrSystemLibrary(const wchar_t* name) {
  wchar_t buffer[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    if (HMODULE h = LoadFrom(Directory(buffer), name)) return h;
  }
  n = GetSystemDirectoryW(buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  return LoadFrom(std::wstring(buffer) + L"\\", name);
}

TRuntimeLibraries BindRuntimeFunctions() {
  TRuntimeLibraries libs;
  libs.user32 = LoadLocalOrSystemLibrary(L"USER32.DLL");
  if (!libs.user32) {
    showMessage("不能载入 USER32.DLL! 这究竟是?!?!? 奇怪...", "USER32.DLL 没发现??? 如何是有这个可能的??",
                MsgIcon::Exclamation);
  } else {
    pGetScrollInfo = Bind<GetScrollInfoFn>(libs.user32, "GetScrollInfo", "不能得到获取GetScrollInfo地址!!");
    pLoadImage = Bind<LoadImageFn>(libs.user32, "LoadImageA", "不能得到LoadImage地址!!");
  }
  libs.ctl3d = LoadLocalOrSystemLibrary(L"CTL3D32.DLL");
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

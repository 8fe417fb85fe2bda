/*
 * Writes the default value of keys under HKEY_CLASSES_ROOT and finds the program's own executable
 * path. Text is converted between UTF-8 and UTF-16 at each system call.
 */
#include "win/prefs/win_registry.h"

#include <windows.h>

#include <vector>

#include "win/ui/text_convert.h"

namespace ryx::win {

bool TWinRegistry::setClassesRootDefault(const std::string& key, const std::string& value) {
  HKEY handle = nullptr;
  // Creates the key if it is absent and opens it only for setting values. On failure no handle
  // exists yet, so it returns false without closing anything.
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const std::wstring text = Wide(value);
  // REG_SZ data counts its terminator.
  RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 DWORD((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return true;
}

std::string ProgramPath() {
  // Long paths may exceed MAX_PATH: grow until the name fits.
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
    if (n == 0) return "";
    // A result equal to the buffer size means the name was cut off. For example, a 300-character
    // path in a 260-slot buffer returns 260, so the buffer doubles to 520 and the call repeats.
    if (n < name.size()) return Utf8(std::wstring(name.data(), n));
    // Stops growing once the buffer has 32768 slots and returns an empty path.
    if (name.size() >= 32768) return "";
    name.resize(name.size() * 2);
  }
}

}  // namespace ryx::win

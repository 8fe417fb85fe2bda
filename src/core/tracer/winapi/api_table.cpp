/*
 * Maps an import's module name to a family of emulated function groups, finds a function by name
 * in a family, and works out how many argument bytes a function removes on return. familyOf first
 * reduces the name to lowercase without a .dll suffix, so any spelling of a module leads to the
 * same family. findFunction then searches that family's groups. bytesRemoved combines the family's
 * and the function's cdecl flags with the sorted stdcall size table. kAllGroups pairs every group
 * once with a module name that reaches it.
 */
#include "core/tracer/winapi/api_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace ryx::winapi {
namespace {

struct TStdcallSize {
  const char* name;
  uint32_t bytes;
};

// Must stay sorted in strcmp order of name: stdcallBytes binary-searches it, and an entry out of
// order can be missed, which reads as 0.
const TStdcallSize kStdcallSizes[] = {
#include "core/tracer/winapi/stdcall_sizes.inc"
};

// Lowercases the name and drops a trailing .dll, so KERNEL32.DLL gives kernel32. A name that is
// only .dll, or that ends in another suffix, is kept whole; that is why familyOf compares
// hhctrl.ocx with its suffix.
std::string lowerBase(const std::string& module) {
  std::string m;
  for (char c : module) m += char(std::tolower(static_cast<unsigned char>(c)));
  if (m.size() > 4 && m.compare(m.size() - 4, 4, ".dll") == 0) m.resize(m.size() - 4);
  return m;
}

// True only when the prefix starts at position 0, because rfind from position 0 cannot find a
// later match.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

const TApiGroup* const kKernel32Groups[] = {&kKernel32Process, &kKernel32Memory, &kKernel32Sync, &kKernel32Text,
                                            &kKernel32Console, &kKernel32Files, &kKernel32System};
const TApiGroup* const kCrtGroups[] = {&kCrtStartup, &kCrtMemory, &kCrtStrings, &kCrtWideStrings, &kCrtFormat, &kCrtScan, &kCrtSort};
const TApiGroup* const kUser32Groups[] = {&kUser32Windows, &kUser32Messages};
// The third field marks the whole family as cdecl. Only the C runtime family sets it, so none of
// its functions remove arguments.
const TApiFamily kKernel32Family = {kKernel32Groups, std::size(kKernel32Groups), false};
const TApiFamily kCrtFamily = {kCrtGroups, std::size(kCrtGroups), true};
const TApiFamily kUser32Family = {kUser32Groups, std::size(kUser32Groups), false};
const TApiGroup* const kComctl32Groups[] = {&kComctl32Controls};
const TApiGroup* const kGdi32Groups[] = {&kGdi32Objects};
const TApiFamily kGdi32Family = {kGdi32Groups, std::size(kGdi32Groups), false};
const TApiGroup* const kShellGroups[] = {&kShellFolders, &kShellEntries};
const TApiGroup* const kOle32Groups[] = {&kOle32Start, &kOle32Malloc};
const TApiGroup* const kAdvapi32Groups[] = {&kAdvapi32Registry, &kAdvapi32Security};
const TApiGroup* const kNetworkGroups[] = {&kNetworkModules};
const TApiGroup* const kEntryGroups[] = {&kProgramEntries};
const TApiGroup* const kComdlg32Groups[] = {&kComdlg32Dialogs};
const TApiFamily kComctl32Family = {kComctl32Groups, std::size(kComctl32Groups), false};
const TApiFamily kShellFamily = {kShellGroups, std::size(kShellGroups), false};
const TApiFamily kOle32Family = {kOle32Groups, std::size(kOle32Groups), false};
const TApiFamily kAdvapi32Family = {kAdvapi32Groups, std::size(kAdvapi32Groups), false};
const TApiFamily kNetworkFamily = {kNetworkGroups, std::size(kNetworkGroups), false};
const TApiFamily kEntryFamily = {kEntryGroups, std::size(kEntryGroups), false};
const TApiFamily kComdlg32Family = {kComdlg32Groups, std::size(kComdlg32Groups), false};

}  // namespace

// The tests run in order and the first match wins. A prefix such as api-ms-win-core- covers every
// forwarder module of that set. Any other name gives null.
const TApiFamily* familyOf(const std::string& module) {
  const std::string m = lowerBase(module);
  if (m == "kernel32" || m == "kernelbase" || m == "ntdll" || startsWith(m, "api-ms-win-core-"))
    return &kKernel32Family;
  if (m == "msvcrt" || m == "ucrtbase" || startsWith(m, "msvcr") || startsWith(m, "api-ms-win-crt-") ||
      startsWith(m, "vcruntime") || startsWith(m, "libgcc_s"))
    return &kCrtFamily;
  if (m == "user32") return &kUser32Family;
  if (m == "comctl32") return &kComctl32Family;
  if (m == "gdi32") return &kGdi32Family;
  if (m == "shell32" || m == "shlwapi" || m == "shcore") return &kShellFamily;
  if (m == "ole32") return &kOle32Family;
  if (m == "advapi32" || m == "secur32" || startsWith(m, "api-ms-win-security-") || startsWith(m, "api-ms-win-service-"))
    return &kAdvapi32Family;
  if (m == "comdlg32") return &kComdlg32Family;
  if (m == "ws2_32" || m == "wsock32" || m == "iphlpapi") return &kNetworkFamily;
  if (m == "hhctrl.ocx" || m == "ieframe" || m == "msi" || m == "msvfw32" || m == "winmm" || m == "loadperf") return &kEntryFamily;
  return nullptr;
}

// Each group appears once, paired with a module that familyOf sends to that group's family, so a
// test can resolve and call every function.
const TApiModuleGroup kAllGroups[] = {
    {"kernel32.dll", &kKernel32Process}, {"kernel32.dll", &kKernel32Memory},  {"kernel32.dll", &kKernel32Sync},
    {"kernel32.dll", &kKernel32Text},    {"kernel32.dll", &kKernel32Console}, {"kernel32.dll", &kKernel32Files},
    {"kernel32.dll", &kKernel32System},  {"msvcrt.dll", &kCrtStartup},        {"msvcrt.dll", &kCrtMemory},
    {"msvcrt.dll", &kCrtStrings},        {"msvcrt.dll", &kCrtWideStrings},    {"msvcrt.dll", &kCrtFormat},
    {"msvcrt.dll", &kCrtScan},           {"msvcrt.dll", &kCrtSort},           {"user32.dll", &kUser32Windows},     {"user32.dll", &kUser32Messages},
    {"gdi32.dll", &kGdi32Objects},       {"comctl32.dll", &kComctl32Controls}, {"shell32.dll", &kShellFolders},
    {"shell32.dll", &kShellEntries},     {"ole32.dll", &kOle32Start},         {"ole32.dll", &kOle32Malloc},        {"advapi32.dll", &kAdvapi32Registry},
    {"advapi32.dll", &kAdvapi32Security}, {"ws2_32.dll", &kNetworkModules},   {"msi.dll", &kProgramEntries},
    {"comdlg32.dll", &kComdlg32Dialogs}};
const size_t kAllGroupCount = std::size(kAllGroups);

// A linear scan in group order with an exact, case-sensitive match. When two groups of a family
// share a name, the earlier group's entry wins. Returns null when no group has the name.
const TApiFunction* findFunction(const TApiFamily& family, const std::string& name) {
  for (size_t g = 0; g < family.groupCount; ++g)
    for (size_t i = 0; i < family.groups[g]->count; ++i)
      if (name == family.groups[g]->functions[i].name) return &family.groups[g]->functions[i];
  return nullptr;
}

uint32_t stdcallBytes(const std::string& name) {
  // lower_bound only finds where the name would sit. The found entry must still equal the name
  // exactly, otherwise a larger name was hit and the result is 0.
  auto at = std::lower_bound(std::begin(kStdcallSizes), std::end(kStdcallSizes), name,
                             [](const TStdcallSize& s, const std::string& n) { return std::strcmp(s.name, n.c_str()) < 0; });
  return at != std::end(kStdcallSizes) && name == at->name ? at->bytes : 0;
}

uint32_t bytesRemoved(const TApiFamily& family, const TApiFunction& function) {
  // If either the family or this one function is cdecl, the caller cleans the stack, so nothing is
  // removed.
  if (family.cdecl || function.cdecl) return 0;
  const uint32_t listed = stdcallBytes(function.name);
  // Example: an unlisted stdcall function with args "psd" removes 4 * 3 = 12 bytes. A listed count
  // of 0 cannot be told from a missing entry, so it also falls back to the letter count.
  return listed ? listed : uint32_t(4 * std::strlen(function.args));
}

}  // namespace ryx::winapi

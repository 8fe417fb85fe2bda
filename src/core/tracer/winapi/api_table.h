// The emulated functions, by module family: kernel32 (with kernelbase and
// ntdll), the C runtime (msvcrt, ucrtbase and the api-ms-win-crt
// forwarders), user32, gdi32, advapi32 and the shell and COM modules.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/tracer/winapi/api_call.h"

namespace ryx::winapi {

struct TApiFunction {
  const char* name;
  void (*run)(TApiCall&);
  // One letter per argument, for the log: d number, p pointer, s ANSI text,
  // w UTF-16 text. A C runtime function takes its arguments by cdecl (the
  // caller removes them); the others are stdcall with the byte counts of the
  // import libraries, or a dword per letter where those do not list them.
  const char* args;
  // A C function of a stdcall module (variadic, or one of Wine's own).
  bool cdecl = false;
};

// The functions of one source file.
struct TApiGroup {
  const TApiFunction* functions;
  size_t count;
};

struct TApiFamily {
  const TApiGroup* const* groups;
  size_t groupCount;
  bool cdecl;
};

// The family of a module name as an import names it; null for a module the
// emulated Windows does not know.
const TApiFamily* familyOf(const std::string& module);
const TApiFunction* findFunction(const TApiFamily& family, const std::string& name);
// Bytes a stdcall function removes (the import libraries' _Name@N); 0 when
// unknown.
uint32_t stdcallBytes(const std::string& name);
// Bytes the function removes on return in its family's convention.
uint32_t bytesRemoved(const TApiFamily& family, const TApiFunction& function);

extern const TApiGroup kKernel32Process, kKernel32Memory, kKernel32Sync, kKernel32Text, kKernel32Console,
    kKernel32Files, kKernel32System;
extern const TApiGroup kCrtStartup, kCrtMemory, kCrtStrings, kCrtWideStrings, kCrtFormat, kCrtScan, kCrtSort;
extern const TApiGroup kUser32Windows, kUser32Messages;
extern const TApiGroup kComctl32Controls, kShellFolders, kShellEntries, kOle32Start, kOle32Malloc, kAdvapi32Registry,
    kAdvapi32Security, kGdi32Objects;
extern const TApiGroup kNetworkModules, kProgramEntries, kComdlg32Dialogs;

// Every group with a module that reaches it, for tests that call them all.
struct TApiModuleGroup {
  const char* module;
  const TApiGroup* group;
};
extern const TApiModuleGroup kAllGroups[];
extern const size_t kAllGroupCount;

}  // namespace ryx::winapi

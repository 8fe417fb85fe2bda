// kernel32 and ntdll on the system around the process: activation
// contexts, DLL notifications, the system's facts and its process list.
// The emulated machine has one processor and 256 MB, and the traced
// program is the only process it shows.
#include "core/tracer/winapi/api_table.h"

#include <iterator>

namespace ryx::winapi {
namespace {

constexpr uint32_t kStatusSuccess = 0, kStatusInvalidInfoClass = 0xC0000003, kStatusInfoLengthMismatch = 0xC0000004,
                   kStatusAccessViolation = 0xC0000005;
constexpr uint32_t kErrorNoMoreFiles = 18, kErrorInvalidParameter = 87;
constexpr uint32_t kActivationContext = 0x7D00, kSnapshot = 0x7D04;
constexpr uint32_t kSystemBasicInformation = 0;

void one(TApiCall& c) { c.returns(1); }

// PROCESS_BASIC_INFORMATION of the process itself.
void processInformation(TApiCall& c) {
  constexpr uint32_t kProcessBasicInformation = 0;
  const uint32_t info = c.arg(2), size = c.arg(3), done = c.arg(4);
  if (c.arg(1) != kProcessBasicInformation) return c.returns(kStatusInvalidInfoClass);
  const uint32_t fields[] = {259, TTraceMemory::kPebAddress, 1, 8, TTraceMemory::kProcessId, 0};
  if (done) c.put32(done, sizeof fields);
  if (size != sizeof fields) return c.returns(kStatusInfoLengthMismatch);
  for (uint32_t i = 0; i < std::size(fields); ++i)
    if (!c.put32(info + 4 * i, fields[i])) return c.returns(kStatusAccessViolation);
  c.returns(kStatusSuccess);
}

// SYSTEM_BASIC_INFORMATION.
void systemInformation(TApiCall& c) {
  const uint32_t kind = c.arg(0), info = c.arg(1), size = c.arg(2), done = c.arg(3);
  if (kind != kSystemBasicInformation) return c.returns(kStatusInvalidInfoClass);
  const uint32_t fields[] = {0, 156250, 0x1000, 0x10000, 1, 0x10000, 0x10000, 0x10000, 0x7FFEFFFF, 1, 1};
  if (done) c.put32(done, sizeof fields);
  if (size != sizeof fields) return c.returns(kStatusInfoLengthMismatch);
  for (uint32_t i = 0; i < std::size(fields); ++i)
    if (!c.put32(info + 4 * i, fields[i])) return c.returns(kStatusAccessViolation);
  c.returns(kStatusSuccess);
}

const TApiFunction kFunctions[] = {
    // The manifests of activation contexts are not read: a context stands
    // for the default one.
    {"CreateActCtxW", [](TApiCall& c) { c.returns(kActivationContext); }, "p"},
    {"CreateActCtxA", [](TApiCall& c) { c.returns(kActivationContext); }, "p"},
    {"ActivateActCtx", [](TApiCall& c) { c.returns(c.put32(c.arg(1), 1) ? 1 : 0); }, "pp"},
    {"DeactivateActCtx", one, "dd"},
    {"ReleaseActCtx", [](TApiCall&) {}, "p"},
    {"LdrRegisterDllNotification", [](TApiCall& c) {
       c.returns(c.put32(c.arg(3), kActivationContext + 8) ? kStatusSuccess : kStatusAccessViolation);
     }, "dppp"},
    {"LdrUnregisterDllNotification", [](TApiCall& c) { c.returns(kStatusSuccess); }, "p"},
    {"NtQuerySystemInformation", systemInformation, "dpdp"},
    {"NtQueryInformationProcess", processInformation, "pdpdp"},
    {"RtlNtStatusToDosError", [](TApiCall& c) {
       // The common statuses; the others have no Win32 counterpart here.
       const uint32_t status = c.arg(0);
       c.returns(status == kStatusSuccess ? 0 : status == kStatusAccessViolation ? 998 : status == 0xC0000034 ? 2 : 317);
     }, "d"},
    {"CreateFileMappingA", [](TApiCall& c) { c.lastError(5); c.returns(0); }, "ppddds"},
    {"CreateFileMappingW", [](TApiCall& c) { c.lastError(5); c.returns(0); }, "ppdddw"},
    // No power information is kept: every level is refused.
    {"NtPowerInformation", [](TApiCall& c) { c.returns(0xC0000002); }, "dpdpd"},  // not implemented
    {"GetActiveProcessorCount", one, "d"},
    {"GetMaximumProcessorCount", one, "d"},
    {"GetProcessAffinityMask", [](TApiCall& c) {
       c.returns(c.put32(c.arg(1), 1) && c.put32(c.arg(2), 1) ? 1 : 0);
     }, "ppp"},
    // A snapshot lists no other process, no module, no thread.
    {"CreateToolhelp32Snapshot", [](TApiCall& c) { c.returns(kSnapshot); }, "dd"},
    {"Process32FirstW", [](TApiCall& c) { c.lastError(c.arg(0) == kSnapshot ? kErrorNoMoreFiles : kErrorInvalidParameter); c.returns(0); }, "pp"},
    {"Process32NextW", [](TApiCall& c) { c.lastError(c.arg(0) == kSnapshot ? kErrorNoMoreFiles : kErrorInvalidParameter); c.returns(0); }, "pp"},
    {"GetExitCodeProcess", [](TApiCall& c) {
       constexpr uint32_t kCurrentProcess = 0xFFFFFFFF, kStillActive = 259, kErrorInvalidHandle = 6;
       if (c.arg(0) == kCurrentProcess) return c.returns(c.put32(c.arg(1), kStillActive) ? 1 : 0);
       c.lastError(kErrorInvalidHandle);
       c.returns(0);
     }, "pp"},
};

}  // namespace

const TApiGroup kKernel32System = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

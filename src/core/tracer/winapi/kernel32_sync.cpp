// kernel32 and ntdll synchronisation for the one thread the trace runs:
// critical sections and waits never block, interlocked calls are plain
// read-modify-writes, TLS and FLS slots live in the thread block.
#include "core/tracer/winapi/api_table.h"

#include <iterator>

#include "core/tracer/winapi/memory_blocks.h"

namespace ryx::winapi {
namespace {

// TlsAlloc's failure value, returned only when every one of the kTlsSlotCount bits in the
// process's used mask is set.
constexpr uint32_t kTlsOutOfIndexes = 0xFFFFFFFF;
// Bytes zeroed at the start of a section; every field past the DebugInfo pointer and LockCount
// stays zero.
constexpr uint32_t kCriticalSectionSize = 24;

// Guest address of a slot in the thread block's TLS array, four bytes per slot, so index 3 lies 12
// bytes past kTebTlsSlots. Callers check the index against kTlsSlotCount first.
uint32_t slotAddress(uint32_t index) { return TTraceMemory::kTebAddress + TTraceMemory::kTebTlsSlots + 4 * index; }

// Takes the lowest free slot, marks it in the 64-bit used mask and clears its stored value, so a
// reused index reads 0. FlsAlloc shares this handler, so TLS and FLS indexes come from the same
// slots, and FlsAlloc's callback argument is not read.
void tlsAlloc(TApiCall& c) {
  for (uint32_t i = 0; i < TTraceMemory::kTlsSlotCount; ++i) {
    // A set bit means the slot is taken: with a mask of 0b0111, slots 0 to 2 are skipped and 3 is
    // returned.
    if (c.process.tlsUsed >> i & 1) continue;
    c.process.tlsUsed |= uint64_t(1) << i;
    c.put32(slotAddress(i), 0);
    return c.returns(i);
  }
  c.returns(kTlsOutOfIndexes);
}

// Last error is set to 0 for every index. An index at or past kTlsSlotCount also returns 0, the
// same as a slot holding 0.
void tlsGet(TApiCall& c) {
  const uint32_t i = c.arg(0);
  c.lastError(0);
  c.returns(i < TTraceMemory::kTlsSlotCount ? c.u32(slotAddress(i)) : 0);
}

void tlsSet(TApiCall& c) {
  const uint32_t i = c.arg(0);
  // Returns 1 only when the index is in range and the write into the thread block succeeds; the
  // used mask is not consulted.
  c.returns(i < TTraceMemory::kTlsSlotCount && c.put32(slotAddress(i), c.arg(1)) ? 1 : 0);
}

void tlsFree(TApiCall& c) {
  const uint32_t i = c.arg(0);
  // Only the used bit is cleared; the stored value stays until tlsAlloc hands the slot out again
  // and zeroes it.
  if (i < TTraceMemory::kTlsSlotCount) c.process.tlsUsed &= ~(uint64_t(1) << i);
  c.returns(i < TTraceMemory::kTlsSlotCount ? 1 : 0);
}

// The section's DebugInfo is a block of its own, as the system's: programs
// write their names into it.
void initCriticalSection(TApiCall& c) {
  // Size of the zero-filled DebugInfo block allocated for each section.
  constexpr uint32_t kDebugInfoSize = 32;
  const uint8_t zero[kCriticalSectionSize] = {};
  c.write(c.arg(0), zero, kCriticalSectionSize);
  // The section's first dword points at the fresh DebugInfo block, so each initialisation
  // allocates a new one.
  c.put32(c.arg(0), allocateBlock(c, kDebugInfoSize, true));
  // -1 marks an unlocked section; Enter and Leave do nothing, so it stays -1.
  c.put32(c.arg(0) + 4, 0xFFFFFFFF);  // LockCount
  c.returns(1);
}

// Locks cannot contend on a single thread, so these calls need no result and no side effect.
void nothing(TApiCall&) {}

// An interlocked operation on the dword at arg 0: the new value from the
// old one and the call's arguments; returns the old or the new value.
template <uint32_t (*change)(uint32_t, TApiCall&), bool returnsOld>
void interlocked(TApiCall& c) {
  // Read, change and write follow each other with no other thread in between, so the plain
  // sequence acts atomically. For example, compare-exchange on a dword holding 5 with exchange 9
  // and comparand 5 stores 9 and returns 5; with comparand 4 it leaves 5 and returns 5.
  const uint32_t old = c.u32(c.arg(0));
  const uint32_t now = change(old, c);
  c.put32(c.arg(0), now);
  c.returns(returnsOld ? old : now);
}

uint32_t plusOne(uint32_t v, TApiCall&) { return v + 1; }
// Wraps from 0 to 0xFFFFFFFF as an unsigned dword.
uint32_t minusOne(uint32_t v, TApiCall&) { return v - 1; }
uint32_t replaced(uint32_t, TApiCall& c) { return c.arg(1); }
uint32_t added(uint32_t v, TApiCall& c) { return v + c.arg(1); }
// Arg 1 is the exchange value and arg 2 the comparand.
uint32_t compared(uint32_t v, TApiCall& c) { return v == c.arg(2) ? c.arg(1) : v; }

// Each entry gives the export name, its handler and one letter per argument.
const TApiFunction kFunctions[] = {
    {"TlsAlloc", tlsAlloc, ""},
    {"TlsGetValue", tlsGet, "d"},
    {"TlsSetValue", tlsSet, "dp"},
    {"TlsFree", tlsFree, "d"},
    {"FlsAlloc", tlsAlloc, "p"},
    {"FlsGetValue", tlsGet, "d"},
    {"FlsSetValue", tlsSet, "dp"},
    {"FlsFree", tlsFree, "d"},
    {"InitializeCriticalSection", initCriticalSection, "p"},
    {"InitializeCriticalSectionAndSpinCount", initCriticalSection, "pd"},
    {"InitializeCriticalSectionEx", initCriticalSection, "pdd"},
    {"RtlInitializeCriticalSection", [](TApiCall& c) { initCriticalSection(c); c.returns(0); }, "p"},
    {"EnterCriticalSection", nothing, "p"},
    {"LeaveCriticalSection", nothing, "p"},
    {"DeleteCriticalSection", nothing, "p"},
    {"RtlEnterCriticalSection", [](TApiCall& c) { c.returns(0); }, "p"},
    {"RtlLeaveCriticalSection", [](TApiCall& c) { c.returns(0); }, "p"},
    {"RtlDeleteCriticalSection", [](TApiCall& c) { c.returns(0); }, "p"},
    {"TryEnterCriticalSection", [](TApiCall& c) { c.returns(1); }, "p"},
    {"InitializeSRWLock", nothing, "p"},
    {"AcquireSRWLockExclusive", nothing, "p"},
    {"ReleaseSRWLockExclusive", nothing, "p"},
    {"AcquireSRWLockShared", nothing, "p"},
    {"ReleaseSRWLockShared", nothing, "p"},
    {"InitOnceExecuteOnce", [](TApiCall& c) { c.returns(1); }, "pppp"},
    {"InterlockedIncrement", interlocked<plusOne, false>, "p"},
    {"InterlockedDecrement", interlocked<minusOne, false>, "p"},
    {"InterlockedExchange", interlocked<replaced, true>, "pd"},
    {"InterlockedExchangeAdd", interlocked<added, true>, "pd"},
    {"InterlockedCompareExchange", interlocked<compared, true>, "pdd"},
    {"WaitForSingleObject", [](TApiCall& c) { c.returns(0); }, "pd"},
    {"WaitForSingleObjectEx", [](TApiCall& c) { c.returns(0); }, "pdd"},
    {"CreateEventA", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "pdds"},
    {"CreateEventW", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "pddw"},
    {"CreateSemaphoreA", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "pdds"},
    {"CreateSemaphoreW", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "pddw"},
    {"ReleaseSemaphore", [](TApiCall& c) {
       // The previous count, always reported as 0, is written only when a pointer is given.
       if (c.arg(2)) c.put32(c.arg(2), 0);
       c.returns(1);
     }, "pdp"},
    {"CreateMutexA", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "pds"},
    {"CreateMutexW", [](TApiCall& c) { c.returns(c.process.lastHandle += 4); }, "pdw"},
    {"SetEvent", [](TApiCall& c) { c.returns(1); }, "p"},
    {"ResetEvent", [](TApiCall& c) { c.returns(1); }, "p"},
    {"ReleaseMutex", [](TApiCall& c) { c.returns(1); }, "p"},
};

}  // namespace

const TApiGroup kKernel32Sync = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

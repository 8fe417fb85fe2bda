// kernel32 and ntdll memory: one process heap over the heap region (every
// heap handle is that heap), virtual, local and global memory from it.
#include "core/tracer/winapi/api_table.h"

#include <algorithm>
#include <iterator>

#include "core/tracer/winapi/memory_blocks.h"

namespace ryx::winapi {
namespace {

constexpr uint32_t kHeapZeroMemory = 8;
constexpr uint32_t kMemZeroInit = 0x40;
constexpr uint32_t kPage = 0x1000;

// Arg 0, the heap handle, is ignored. Arg 1 holds the flags and arg 2 the size.
void heapAlloc(TApiCall& c) { c.returns(allocateBlock(c, c.arg(2), (c.arg(1) & kHeapZeroMemory) != 0)); }
// Freeing null counts as success. Otherwise the result says whether the heap knew the block.
void heapFree(TApiCall& c) { c.returns(c.arg(2) == 0 || c.process.heap.release(c.arg(2)) ? 1 : 0); }
void heapReAlloc(TApiCall& c) { c.returns(reallocateBlock(c, c.arg(2), c.arg(3), (c.arg(1) & kHeapZeroMemory) != 0)); }
void heapSize(TApiCall& c) {
  const uint32_t size = c.process.heap.sizeOf(c.arg(2));
  // A size of 0 from sizeOf is reported as 0xFFFFFFFF, the value that HeapSize returns on failure.
  c.returns(size ? size : 0xFFFFFFFF);
}

// Committed pages are whole, zero-filled blocks; an address asked for is
// not honoured.
void virtualAlloc(TApiCall& c) {
  // The size is rounded up to whole pages in 64 bits, so it cannot wrap. For example, 1 byte
  // becomes 0x1000, while 0xFFFFFFFF becomes 0x100000000 and is refused with 0.
  const uint64_t size = (uint64_t(c.arg(1)) + kPage - 1) & ~uint64_t(kPage - 1);
  c.returns(size > 0xFFFFFFFFu ? 0 : allocateBlock(c, uint32_t(size), true));
}

// NtAllocateVirtualMemory: the size and base through pointers; a base
// asked for is not kept (fresh memory from the heap region instead).
void ntAllocate(TApiCall& c) {
  constexpr uint32_t kNoMemory = 0xC0000017, kAccessViolation = 0xC0000005;
  const uint32_t baseAt = c.arg(1), sizeAt = c.arg(3);
  // The requested size is rounded the same way, so a size of 0x1234 becomes 0x2000.
  const uint64_t size = (uint64_t(c.u32(sizeAt)) + kPage - 1) & ~uint64_t(kPage - 1);
  uint8_t probe[4];
  // Both pointers must be readable before anything is allocated; otherwise the call returns the
  // access-violation status.
  if (!c.read(baseAt, probe, 4) || !c.read(sizeAt, probe, 4)) return c.returns(kAccessViolation);
  // A size of zero, or one past 32 bits, is reported as out of memory.
  const uint32_t block = size == 0 || size > 0xFFFFFFFFu ? 0 : allocateBlock(c, uint32_t(size), true);
  if (!block) return c.returns(kNoMemory);
  // The new base and the rounded size are written back through the caller's pointers. Status 0
  // means success.
  c.put32(baseAt, block);
  c.put32(sizeAt, uint32_t(size));
  c.returns(0);
}

// IsBad*Ptr: whether any byte of the range is not guest memory (1: bad).
void badRange(TApiCall& c, uint32_t size) {
  constexpr uint32_t kMaxChecked = 64u << 20;
  uint8_t b = 0;
  // A range over 64 MB is called bad without being probed.
  bool bad = size > kMaxChecked;
  // One byte per page is probed until no more than a page remains, then every byte is probed. For
  // example, size 0x2800 probes 0 and 0x1000, then each byte from 0x2000 to 0x27FF.
  for (uint32_t i = 0; !bad && i < size; i += i + kPage < size ? kPage : 1) bad = !c.read(c.arg(0) + i, &b, 1);
  c.returns(bad ? 1 : 0);
}

// IsBadStringPtr: the text up to its zero or the limit lies in guest memory.
void badText(TApiCall& c, uint32_t unit) {
  const uint32_t limit = c.arg(1);
  for (uint32_t i = 0; i < limit; ++i) {
    // b is cleared on each pass, so a one-byte unit leaves b[1] at 0 and the same zero test serves
    // both widths.
    uint8_t b[2] = {};
    if (!c.read(c.arg(0) + unit * i, b, unit)) return c.returns(1);
    if ((b[0] | b[1]) == 0) break;
  }
  // Reaching the limit without an unreadable unit also reports the pointer as good.
  c.returns(0);
}

// MEMORY_BASIC_INFORMATION of the page at arg `address`: committed,
// read-write; in the image, its pages belong to the image base.
uint32_t describePage(TApiCall& c, uint32_t address, uint32_t info) {
  constexpr uint32_t kCommit = 0x1000, kReadWrite = 4, kImage = 0x1000000, kPrivate = 0x20000;
  const uint32_t base = c.target().imageBase();
  const bool inImage = address - base < c.target().imageEnd();
  // The seven dwords are base, allocation base, allocation protection, region size, state,
  // protection and type. Every page is reported as a region of exactly one page.
  const uint32_t fields[7] = {address & ~(kPage - 1), inImage ? base : address & ~(kPage - 1), kReadWrite,
                              kPage, kCommit, kReadWrite, inImage ? kImage : kPrivate};
  for (uint32_t i = 0; i < 7; ++i)
    if (!c.put32(info + 4 * i, fields[i])) return 0;
  // 28 is the struct's size in bytes. A return of 0 means the info could not be written.
  return 28;
}

const TApiFunction kFunctions[] = {
    {"VirtualQuery", [](TApiCall& c) { c.returns(c.arg(2) < 28 ? 0 : describePage(c, c.arg(0), c.arg(1))); }, "ppd"},
    {"NtQueryVirtualMemory", [](TApiCall& c) {
       constexpr uint32_t kInvalidParameter = 0xC000000D, kInfoLengthMismatch = 0xC0000004;
       // Only information class 0 is supported.
       if (c.arg(2) != 0) return c.returns(kInvalidParameter);
       if (c.arg(4) < 28) return c.returns(kInfoLengthMismatch);
       if (!describePage(c, c.arg(1), c.arg(3))) return c.returns(kInvalidParameter);
       // The returned length is written only when its pointer is given.
       if (c.arg(5)) c.put32(c.arg(5), 28);
       c.returns(0);
     }, "ppdpdp"},
    {"IsBadReadPtr", [](TApiCall& c) { badRange(c, c.arg(1)); }, "pd"},
    {"IsBadWritePtr", [](TApiCall& c) { badRange(c, c.arg(1)); }, "pd"},
    {"IsBadCodePtr", [](TApiCall& c) { badRange(c, 1); }, "p"},
    {"IsBadStringPtrA", [](TApiCall& c) { badText(c, 1); }, "pd"},
    {"IsBadStringPtrW", [](TApiCall& c) { badText(c, 2); }, "pd"},
    {"GetProcessHeap", [](TApiCall& c) { c.returns(c.regs().traceMemory().heapBase()); }, ""},
    {"HeapCreate", [](TApiCall& c) { c.returns(c.regs().traceMemory().heapBase()); }, "ddd"},
    {"HeapDestroy", [](TApiCall& c) { c.returns(1); }, "p"},
    {"HeapSetInformation", [](TApiCall& c) { c.returns(1); }, "pdpd"},
    {"HeapValidate", [](TApiCall& c) { c.returns(1); }, "pdp"},
    {"HeapAlloc", heapAlloc, "pdd"},
    {"HeapFree", heapFree, "pdp"},
    {"HeapReAlloc", heapReAlloc, "pdpd"},
    {"HeapSize", heapSize, "pdp"},
    {"RtlAllocateHeap", heapAlloc, "pdd"},
    {"RtlFreeHeap", heapFree, "pdp"},
    {"RtlReAllocateHeap", heapReAlloc, "pdpd"},
    {"RtlSizeHeap", heapSize, "pdp"},
    {"VirtualAlloc", virtualAlloc, "pddd"},
    {"NtAllocateVirtualMemory", ntAllocate, "ppdpdd"},
    {"VirtualFree", [](TApiCall& c) { c.returns(1); }, "pdd"},
    {"VirtualProtect", [](TApiCall& c) {
       // Protection is never tracked, so the call always succeeds and reports the same old value.
       c.put32(c.arg(3), 4);  // PAGE_READWRITE before
       c.returns(1);
     }, "pddp"},
    {"LocalAlloc", [](TApiCall& c) { c.returns(allocateBlock(c, c.arg(1), (c.arg(0) & kMemZeroInit) != 0)); }, "dd"},
    {"GlobalAlloc", [](TApiCall& c) { c.returns(allocateBlock(c, c.arg(1), (c.arg(0) & kMemZeroInit) != 0)); }, "dd"},
    {"LocalFree", [](TApiCall& c) { c.returns(c.process.heap.release(c.arg(0)) || !c.arg(0) ? 0 : c.arg(0)); }, "p"},
    {"GlobalFree", [](TApiCall& c) { c.returns(c.process.heap.release(c.arg(0)) || !c.arg(0) ? 0 : c.arg(0)); }, "p"},
    {"LocalReAlloc", [](TApiCall& c) { c.returns(reallocateBlock(c, c.arg(0), c.arg(1), (c.arg(2) & kMemZeroInit) != 0)); }, "pdd"},
    {"GlobalReAlloc", [](TApiCall& c) { c.returns(reallocateBlock(c, c.arg(0), c.arg(1), (c.arg(2) & kMemZeroInit) != 0)); }, "pdd"},
    {"GlobalLock", [](TApiCall& c) { c.returns(c.arg(0)); }, "p"},
    {"GlobalUnlock", [](TApiCall& c) { c.returns(1); }, "p"},
    {"LocalLock", [](TApiCall& c) { c.returns(c.arg(0)); }, "p"},
    {"LocalUnlock", [](TApiCall& c) { c.returns(1); }, "p"},
    {"GlobalSize", [](TApiCall& c) { c.returns(c.process.heap.sizeOf(c.arg(0))); }, "p"},
    {"LocalSize", [](TApiCall& c) { c.returns(c.process.heap.sizeOf(c.arg(0))); }, "p"},
};

}  // namespace

const TApiGroup kKernel32Memory = {kFunctions, std::size(kFunctions)};

}  // namespace ryx::winapi

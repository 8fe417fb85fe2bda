/*
 * Keeps the emulated Windows' extra guest memory as a list of zero-filled host blocks, each tied
 * to a guest address. build lays out the environment blocks, the page-rounded image and the heap,
 * then writes the stack bounds, self pointer, ids, TLS pointer and PEB fields into them. at and
 * sandboxOf find a guest access's region by a linear search. sandboxOf is only meaningful after
 * mapInto, which gives each region its sandbox address.
 */
#include "core/tracer/trace_memory.h"

#include <algorithm>

namespace ryx {

// Empty regions and regions running past 4 GB are dropped, and so is a region overlapping one
// already added, so earlier adds win.
void TTraceMemory::add(uint32_t guest, uint32_t size) {
  if (size == 0 || uint64_t(guest) + size > 0x100000000ull) return;
  for (const TRegion& r : regions_)
    if (guest < r.guest + uint64_t(r.bytes.size()) && r.guest < uint64_t(guest) + size) return;
  TRegion region;
  region.guest = guest;
  region.bytes.assign(size, 0);
  regions_.push_back(std::move(region));
}

void TTraceMemory::build(uint32_t imageBase, uint32_t imageEnd, uint32_t heapBase, uint32_t stackLow,
                         uint32_t stackTop) {
  regions_.clear();
  // imageEnd is used as a size from imageBase, rounded up to a page and capped at kImageCap; for
  // example 0x12345 becomes 0x13000.
  const uint32_t pageEnd = uint32_t(std::min<uint64_t>((uint64_t(imageEnd) + 0xFFF) & ~0xFFFull, kImageCap));
  add(kTebAddress, kEnvironmentSize);
  add(imageBase, pageEnd);
  add(heapBase, kHeapSize);
  // When the heap region was dropped for overlapping, the base stays 0 and so does the PEB's
  // process heap field.
  heapBase_ = find(heapBase, kHeapSize) ? heapBase : 0;
  // Writes little-endian and skips a cell that lies in no region.
  auto put = [this](uint32_t guest, uint32_t value) {
    if (uint8_t* p = at(guest, 4))
      for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
  };
  put(kTebAddress + kTebStackTop, stackTop);
  put(kTebAddress + kTebStackLimit, stackLow);
  put(kTebAddress + kTebSelf, kTebAddress);
  put(kTebAddress + kTebProcessId, kProcessId);
  put(kTebAddress + kTebThreadId, kThreadId);
  put(kTebAddress + kTebTlsPointer, kTebAddress + kTebTlsArray);
  put(kTebAddress + kTebPeb, kPebAddress);
  put(kPebAddress + kPebImageBase, imageBase);
  put(kPebAddress + kPebProcessHeap, heapBase_);
}

const TTraceMemory::TRegion* TTraceMemory::find(uint32_t guest, uint32_t width) const {
  for (const TRegion& r : regions_) {
    // For a guest below the region's start the subtraction wraps to a huge offset, so one
    // comparison rejects both sides; the width test avoids overflow.
    const uint32_t offset = guest - r.guest;
    if (offset < r.bytes.size() && width <= r.bytes.size() - offset) return &r;
  }
  return nullptr;
}

uint8_t* TTraceMemory::at(uint32_t guest, uint32_t width) {
  const TRegion* r = find(guest, width);
  return r ? const_cast<uint8_t*>(r->bytes.data()) + (guest - r->guest) : nullptr;
}

const uint8_t* TTraceMemory::at(uint32_t guest, uint32_t width) const {
  const TRegion* r = find(guest, width);
  return r ? r->bytes.data() + (guest - r->guest) : nullptr;
}

void TTraceMemory::mapInto(cpu::TGuestMemory& memory, uint32_t sandboxBase) {
  for (TRegion& r : regions_) {
    r.sandbox = sandboxBase;
    // Regions are packed back to back, without gaps, in the order they were added.
    memory.map(sandboxBase, uint32_t(r.bytes.size()), r.bytes.data());
    sandboxBase += uint32_t(r.bytes.size());
  }
}

bool TTraceMemory::sandboxOf(uint32_t guest, uint32_t width, uint32_t& sandbox) const {
  const TRegion* r = find(guest, width);
  if (!r) return false;
  sandbox = r->sandbox + (guest - r->guest);
  return true;
}

uint64_t TTraceMemory::sandboxSize() const {
  uint64_t total = 0;
  for (const TRegion& r : regions_) total += r.bytes.size();
  return total;
}

}  // namespace ryx

// The guest memory the emulated Windows adds to the file's bytes and the
// stack window: the image's whole virtual extent, the heap region and the
// thread and process environment blocks. All of it is zero-filled when a
// trace starts and belongs to the trace state; bytes with raw data stay the
// document's, so the engine looks here only for what the file does not hold.
#pragma once
#include <cstdint>
#include <vector>

#include "core/cpu/guest_memory.h"

namespace ryx {

class TTraceMemory {
 public:
  // Caps: an image's virtual extent beyond this is not memory; the heap
  // never grows beyond its region.
  static constexpr uint32_t kImageCap = 64u << 20;
  static constexpr uint32_t kHeapSize = 32u << 20;
  // The stack below the 16 KB window a plain trace starts in.
  static constexpr uint32_t kStackReserve = 1u << 20;
  static constexpr uint32_t kTebAddress = 0x7FFDE000;
  static constexpr uint32_t kPebAddress = 0x7FFDF000;
  static constexpr uint32_t kEnvironmentSize = 0x2000;
  // TEB and PEB fields the start-up code of real programs reads.
  static constexpr uint32_t kTebStackTop = 4, kTebStackLimit = 8, kTebSelf = 0x18, kTebProcessId = 0x20,
                            kTebThreadId = 0x24, kTebTlsPointer = 0x2C, kTebPeb = 0x30, kTebLastError = 0x34,
                            kTebTlsSlots = 0xE10;
  static constexpr uint32_t kTlsSlotCount = 64;
  // The static TLS array ThreadLocalStoragePointer points to.
  static constexpr uint32_t kTebTlsArray = 0x800;
  static constexpr uint32_t kProcessId = 0x1000, kThreadId = 0x1004;
  static constexpr uint32_t kPebImageBase = 8, kPebProcessHeap = 0x18;

  // Lays the regions out anew, zero-filled: the environment blocks, the
  // image from its base, the heap from heapBase. A region that would overlap
  // an earlier one is left out. The blocks hold the stack's bounds, the
  // image base and the heap's handle (its base).
  void build(uint32_t imageBase, uint32_t imageEnd, uint32_t heapBase, uint32_t stackLow, uint32_t stackTop);
  uint32_t heapBase() const { return heapBase_; }

  // Host bytes of [guest, guest + width) when wholly inside one region.
  uint8_t* at(uint32_t guest, uint32_t width);
  const uint8_t* at(uint32_t guest, uint32_t width) const;
  // The regions mapped into the interpreter's address space one after the
  // other from sandboxBase; the sandbox address of a guest access.
  void mapInto(cpu::TGuestMemory& memory, uint32_t sandboxBase);
  bool sandboxOf(uint32_t guest, uint32_t width, uint32_t& sandbox) const;
  // Bytes the regions take in the sandbox.
  uint64_t sandboxSize() const;

 private:
  struct TRegion {
    uint32_t guest = 0;
    uint32_t sandbox = 0;
    std::vector<uint8_t> bytes;
  };
  void add(uint32_t guest, uint32_t size);
  const TRegion* find(uint32_t guest, uint32_t width) const;

  std::vector<TRegion> regions_;
  uint32_t heapBase_ = 0;
};

}  // namespace ryx

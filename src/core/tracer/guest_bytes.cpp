/*
 * Maps a guest address to a host byte pointer. A plain trace looks only at the file. In the
 * emulated Windows the stack comes first, then the file via the image's RVA mapping, the header
 * bytes, and the trace memory. read and beyondFile both go through this lookup.
 */
#include "core/tracer/guest_bytes.h"

namespace ryx {

const uint8_t* TGuestBytes::fileByte(uint32_t address) const {
  if (!fileBytes_) return nullptr;
  // An address below imageBase wraps to a large RVA; the pointer is used only when the offset lies
  // inside the file.
  const uint32_t offset = target_.rvaToOffset(address - target_.imageBase());
  return offset < target_.fileSize() ? fileBytes_ + offset : nullptr;
}

// The stack comes first, as the engine maps it over everything else.
const uint8_t* TGuestBytes::at(uint32_t address) const {
  if (!regs_.emulating()) return fileByte(address);
  if (regs_.inStack(address, 1)) return regs_.stackMemory() + (address - regs_.stackLow());
  if (const uint8_t* p = fileByte(address)) return p;
  // Header bytes sit at the same offset in file and image; only an offset inside the file is used.
  const uint32_t header = target_.headerOffset(address - target_.imageBase());
  if (fileBytes_ && header < target_.fileSize()) return fileBytes_ + header;
  return regs_.traceMemory().at(address, 1);
}

bool TGuestBytes::read(uint32_t address, uint8_t& out) const {
  const uint8_t* p = at(address);
  if (!p) return false;
  out = *p;
  return true;
}

bool TGuestBytes::beyondFile(uint32_t address) const {
  const uint8_t* p = at(address);
  // A pointer other than the file's own byte means the stack, header or trace memory answered.
  return p && p != fileByte(address);
}

}  // namespace ryx

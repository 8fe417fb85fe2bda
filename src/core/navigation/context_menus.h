// The listing's right-button menus: on the address column (A), on a
// reference (B), on a byte (C). Entries are command numbers with their
// texts; command 0 is a separator.
#pragma once
#include <cstdint>
#include <vector>

#include "core/image/image_info.h"

namespace ryx {

struct TContextEntry {
  uint32_t command = 0;
  const char* text = "";
  bool grayed = false;
};

std::vector<TContextEntry> addressColumnMenu();
std::vector<TContextEntry> referenceMenu();
// word: the 32-bit word at the clicked byte; relocated: the byte's RVA is
// the first byte of a relocated word. The RVA and memory-address entries
// come with PE files, the relocation entries with images that have them.
// traceHoldsRva, traceHoldsMemory: the word as an RVA or as a memory
// address is memory that only a running trace holds; its dumps stay enabled.
std::vector<TContextEntry> byteMenu(const TImageInfo& image, uint32_t word, uint32_t fileSize, bool hasRelocations,
                                 bool relocated, bool traceHoldsRva = false, bool traceHoldsMemory = false);

}  // namespace ryx

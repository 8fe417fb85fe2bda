// Any bytes parse without reading outside the file, and the model's promises
// hold: sections match the count, entry and TLS offsets lie inside the file,
// and every conversion answers inside the file or "none".

#include "core/image/image_info.h"
#include "fuzz_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryx;
  auto block = fuzzBlock(data, size);
  if (!block) return 0;
  TImageInfo m;
  m.parse(block->bytes(), uint32_t(size), "fuzz.exe");
  if (m.sections.size() != m.sectionCount) __builtin_trap();
  if (m.entryOffset != kNone && m.entryOffset >= size) __builtin_trap();
  if (m.entryOffset == kNone && m.entryAddress != kNone) __builtin_trap();
  if (m.tlsCallbackOffsets.size() != m.tlsCallbackCount) __builtin_trap();
  for (uint32_t off : m.tlsCallbackOffsets)
    if (off != kNone && off >= size) __builtin_trap();
  for (const TSection& s : m.sections) {
    uint32_t off = m.rvaToOffset(s.virtualAddress, true);
    if (off != kNone && off >= size) __builtin_trap();
  }
  for (size_t off = 0; off < size; off += 61) {
    m.offsetToAddress(uint32_t(off));
    m.displayAddress(uint32_t(off), true);
    m.rawOffsetOfRva(uint32_t(off));
  }
  return 0;
}

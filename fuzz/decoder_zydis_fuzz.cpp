// Differential decoder target: wherever Zydis reads the input as a valid
// 32-bit instruction and our modern tables decode it too, both lengths are
// equal. Deliberate exceptions: bytes we show as "db" (sets beyond our
// tables, such as the rarer AVX-512 rows and AVX512-FP16, and prefixes
// that apply to nothing); a repeated
// 66 or 67 prefix, which toggles the size again here and not in Zydis; and
// AMD's XOP encodings, which are POP (8F) here.
#include <Zydis/Zydis.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/disasm/decoder.h"

namespace {

bool repeatsSizePrefix(const uint8_t* p, uint32_t length) {
  int sizes = 0, addresses = 0;
  for (uint32_t i = 0; i < length; ++i) {
    switch (p[i]) {
      case 0x66: ++sizes; break;
      case 0x67: ++addresses; break;
      case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65: case 0xF0: case 0xF2: case 0xF3: break;
      default: return sizes > 1 || addresses > 1;
    }
  }
  return sizes > 1 || addresses > 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kCodeBytes = 15, kSlack = 16;
  uint8_t image[kCodeBytes + kSlack] = {};
  const size_t n = size < kCodeBytes ? size : kCodeBytes;
  std::memcpy(image, data, n);
  ZydisDecoder decoder;
  ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
  ZydisDecodedInstruction theirs;
  if (!ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(&decoder, nullptr, image, n, &theirs))) return 0;
  if (theirs.opcode_map >= ZYDIS_OPCODE_MAP_XOP8 || repeatsSizePrefix(image, theirs.length)) return 0;
  ryx::TInstruction ours;
  const uint32_t length = ryx::decodeInstruction(image, image, 0, false, ryx::TInstructionSet::Modern, ours);
  if (ours.valid && length != theirs.length) std::abort();
  return 0;
}

// Any header bytes either are refused or give a layout whose every piece lies
// inside the file, and whose output holds each section's raw data at the
// pointer its new header names, followed by zero bytes up to its new size.

#include <cstring>

#include "core/saving/enlarged_layout.h"
#include "core/util/byte_reader.h"

namespace {

constexpr uint64_t kRenderLimit = 1 << 22;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryx;
  if (size > 0xFFFFFF) return 0;
  // The layout reads the exact-size input, so the sanitizer sees any overrun.
  TImageInfo info;
  info.parse(data, uint32_t(size), "fuzz.exe");
  TEnlargedLayout l = enlargedLayout(data, uint32_t(size), info);
  if (l.refused) {
    check(l.plan.pieces.empty());
    return 0;
  }
  for (const TSavePiece& p : l.plan.pieces)
    if (p.source == PieceSource::Image) check(p.offset <= size && p.length <= size - p.offset);
  if (l.plan.size() > kRenderLimit) return 0;
  std::vector<uint8_t> out = renderPlan(l.plan, data, size);
  check(out.size() == l.plan.size());

  ByteReader in(data, size), written(out.data(), out.size());
  const uint32_t pe = in.u32or0(0x3C);
  const uint64_t table = uint64_t(pe) + 0x78 + 8ull * in.u32or0(uint64_t(pe) + 0x74);
  const uint32_t count = in.u16or0(uint64_t(pe) + 6);
  // In front of the section table only the symbol table pointer and the
  // certificate table's position may change, each to where its bytes went.
  const uint64_t symbolField = uint64_t(pe) + 12, certificateField = uint64_t(pe) + 0x78 + 32;
  for (uint64_t i = 0; i < table; ++i)
    if ((i < symbolField || i >= symbolField + 4) && (i < certificateField || i >= certificateField + 4))
      check(out[i] == data[i]);
  uint32_t symbols = in.u32or0(symbolField), newSymbols = written.u32or0(symbolField);
  if (symbols != 0 && symbols < size) check(newSymbols < out.size() && out[newSymbols] == data[symbols]);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t h = table + 40ull * i;
    uint32_t virtualSize = 0, rawSize = 0, rawPointer = 0, newSize = 0, newPointer = 0;
    check(in.u32(h + 8, virtualSize) && in.u32(h + 16, rawSize) && in.u32(h + 20, rawPointer));
    check(written.u32(h + 16, newSize) && written.u32(h + 20, newPointer));
    if (rawSize == 0) {
      check(newSize == 0 && newPointer == rawPointer);
      continue;
    }
    check(newSize == rawSize || (rawSize < virtualSize && newSize >= virtualSize));
    check(written.has(newPointer, newSize));
    check(std::memcmp(out.data() + newPointer, data + rawPointer, rawSize) == 0);
    for (uint32_t k = rawSize; k < newSize; ++k) check(out[newPointer + k] == 0);
  }
  return 0;
}

/*
 * Builds one hex-dump line: the address column, then the bytes in pairs with '-' at the middle,
 * then the bytes as characters.
 */
#include "core/listing/hex_dump.h"

#include "core/listing/address_column.h"

namespace ryx {
namespace {

// Even bytes carry a one-character separator, so pairs take five columns.
uint32_t bytesColumnWidth(uint32_t n) { return 3 * ((n + 1) / 2) + 2 * (n / 2); }

bool isShownAsItself(uint8_t b) { return (b >= 0x20 && b <= 0x7E) || b >= 0xA0; }

}  // namespace

uint32_t hexLineCapacity(uint32_t bytesPerLine) {
  // For 16 bytes: 10 + 40 + 2 + 16 + 1 = 69 characters.
  return kAddressColumnWidth + bytesColumnWidth(bytesPerLine) + 2 + bytesPerLine + 1;
}

bool HexDump(uint32_t offset, const TLineSources& src, uint32_t bytesPerLine, char* out,
             uint32_t capacity, bool memoryAddresses) {
  if (capacity < hexLineCapacity(bytesPerLine)) {
    if (capacity) out[0] = 0;
    reportLineFault(src, {"字串没有足够的空间 针对这个hex 转释!", "HexDump() : 字串大小错误"});
    return false;
  }
  // Near the end of the file fewer bytes are shown; at or past the end only the address is shown.
  uint32_t count = offset < src.fileSize ? src.fileSize - offset : 0;
  if (count > bytesPerLine) count = bytesPerLine;
  const uint8_t* bytes = src.image + offset;

  LineWriter w(out, capacity);
  putAddressColumn(w, offset, src, memoryAddresses);
  putHexBytes(w, bytes, count, bytesPerLine);
  return true;
}

void putHexBytes(LineWriter& w, const uint8_t* bytes, uint32_t count, uint32_t bytesPerLine) {
  for (uint32_t i = 0; i < count; ++i) {
    // With an odd bytesPerLine such as 15, the middle index 7 is never even, so no '-' appears.
    if (i % 2 == 0) w.put(i == bytesPerLine / 2 ? '-' : ' ');
    w.hex(bytes[i], 2);
  }
  // The padding aligns the character part even on a short last line.
  w.blanksTo(kAddressColumnWidth + bytesColumnWidth(bytesPerLine) + 2);
  for (uint32_t i = 0; i < count; ++i) w.put(isShownAsItself(bytes[i]) ? char(bytes[i]) : '.');
}

}  // namespace ryx

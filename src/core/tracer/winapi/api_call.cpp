/*
 * Gives emulated API handlers byte access to guest memory by resolving each address through the
 * stack buffer, then the file's raw bytes, then the trace memory. Reads and writes go byte by byte
 * through at, so a range may cross from one backing to another. Writes into the file report
 * fileChanged. Strings are read up to a length bound with UTF-16 turned into UTF-8, and new
 * strings go to the emulated heap.
 */
#include "core/tracer/winapi/api_call.h"

#include <algorithm>

namespace ryx::winapi {

uint8_t* TApiCall::at(uint32_t guest, uint32_t size, bool isWrite) {
  // The stack is checked first, so stack addresses never reach the file mapping.
  if (regs_.inStack(guest, size)) return regs_.stackMemory() + (guest - regs_.stackLow());
  // An address below the image base wraps here; a byte without raw data gives no offset and falls
  // through to the trace memory.
  const uint32_t offset = target_.rvaToOffset(guest - target_.imageBase());
  if (offset != 0xFFFFFFFFu && uint64_t(offset) + size <= target_.fileSize() && file_) {
    // Because write goes byte by byte, this is reported once for each file byte written.
    if (isWrite) target_.fileChanged();
    return file_ + offset;
  }
  return regs_.traceMemory().at(guest, size);
}

uint32_t TApiCall::arg(uint32_t i) const {
  // Argument i lies at ESP + 4 + 4i, just above the return address.
  return const_cast<TApiCall*>(this)->u32(regs_.reg(4) + 4 + 4 * i);
}

bool TApiCall::read(uint32_t guest, void* out, uint32_t size) {
  auto* bytes = static_cast<uint8_t*>(out);
  for (uint32_t i = 0; i < size; ++i) {
    const uint8_t* p = at(guest + i, 1, false);
    if (!p) return false;
    bytes[i] = *p;
  }
  return true;
}

bool TApiCall::write(uint32_t guest, const void* in, uint32_t size) {
  // The first pass checks that every byte is mapped, so a failing write changes nothing.
  for (uint32_t i = 0; i < size; ++i)
    if (!at(guest + i, 1, false)) return false;
  const auto* bytes = static_cast<const uint8_t*>(in);
  for (uint32_t i = 0; i < size; ++i) *at(guest + i, 1, true) = bytes[i];
  return true;
}

uint32_t TApiCall::u32(uint32_t guest, uint32_t fallback) {
  uint8_t b[4];
  if (!read(guest, b, 4)) return fallback;
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

bool TApiCall::put32(uint32_t guest, uint32_t value) {
  const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  return write(guest, b, 4);
}

bool TApiCall::put16(uint32_t guest, uint16_t value) {
  const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
  return write(guest, b, 2);
}

// Stops at a zero or after max bytes; reaching max still returns true, with the text cut short.
bool TApiCall::text(uint32_t guest, std::string& out, uint32_t max) {
  out.clear();
  for (uint32_t i = 0; i < max; ++i) {
    const uint8_t* p = at(guest + i, 1, false);
    if (!p) return false;
    if (*p == 0) return true;
    out += char(*p);
  }
  return true;
}

bool TApiCall::wideText(uint32_t guest, std::string& out, uint32_t max) {
  out.clear();
  for (uint32_t i = 0; i < max; ++i) {
    uint8_t b[2];
    if (!read(guest + 2 * i, b, 2)) return false;
    // Each unit is encoded on its own; for example 0x00E9 becomes 0xC3 0xA9.
    const uint32_t c = b[0] | b[1] << 8;
    if (c == 0) return true;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return true;
}

uint32_t TApiCall::newText(const std::string& text) {
  // Allocates room for the zero; a failed allocation returns 0 and writes nothing.
  const uint32_t block = process.heap.allocate(uint32_t(text.size() + 1));
  if (block) write(block, text.c_str(), uint32_t(text.size() + 1));
  return block;
}

uint32_t TApiCall::newWideText(const std::string& utf8) {
  const uint32_t block = process.heap.allocate(uint32_t(2 * utf8.size() + 2));
  // The size is in characters, utf8.size() + 1 of two bytes each, which matches the allocation.
  if (block) copyText(block, uint32_t(utf8.size() + 1), utf8, true);
  return block;
}

// Texts handed out are ASCII (paths, names), so a UTF-16 copy widens bytes.
uint32_t TApiCall::copyText(uint32_t guest, uint32_t size, const std::string& text, bool wide) {
  if (size == 0) return 0;
  // Copies at most size - 1 characters and always ends with a zero, returning the count without
  // the zero; for example "user" with size 3 writes "us" and a zero and returns 2. A size of 0 and
  // a failed write both return 0.
  const uint32_t n = uint32_t(std::min<size_t>(text.size(), size - 1));
  const uint32_t unit = wide ? 2 : 1;
  for (uint32_t i = 0; i <= n; ++i) {
    const uint8_t c = i < n ? uint8_t(text[i]) : 0;
    // The zero high byte is only written when wide; narrow writes take just the first byte.
    const uint8_t b[2] = {c, 0};
    if (!write(guest + unit * i, b, unit)) return 0;
  }
  return n;
}

void TApiCall::lastError(uint32_t code) { put32(TTraceMemory::kTebAddress + TTraceMemory::kTebLastError, code); }

}  // namespace ryx::winapi

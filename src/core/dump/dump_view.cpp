/*
 * Builds the dump window's lines from the file image or from guest memory, and answers how keys,
 * scroll bar, wheel and placement change the view. Every function works on a TDumpView the caller
 * passes in and keeps no state of its own; the wheel's leftover units live in the caller's
 * accumulator. In code mode the mark splits the instruction stream so that the mark starts a line.
 */
#include "core/dump/dump_view.h"

#include <algorithm>

#include "core/disasm/decoder.h"
#include "core/listing/address_column.h"
#include "core/listing/disassembly.h"
#include "core/listing/hex_dump.h"
#include "core/listing/line_writer.h"
#include "core/tracer/guest_bytes.h"

namespace ryx {
namespace {

// Decoding never stops inside the window: x86 is read forward from this far
// before the top to step back one instruction.
constexpr uint32_t kBackWindow = 32;

// A colour switch or reference marker and the character after it take no column; a marker that
// ends the text counts as one.
uint32_t visibleColumns(const char* text) {
  uint32_t n = 0;
  for (const char* p = text; *p; ++p) {
    if ((*p == kColourSwitch || *p == kReferenceMarker) && p[1]) {
      ++p;
      continue;
    }
    ++n;
  }
  return n;
}

// The decoder advances p past one instruction, so the distance it moved is the instruction's
// length.
uint32_t instructionLength(const uint8_t* image, uint32_t offset, bool code16, TInstructionSet set) {
  const uint8_t* p = image + offset;
  decodeInstruction(p, DISASM_LENGTH, image, 0, nullptr, 0, code16, set);
  return uint32_t(p - (image + offset));
}

// The bytes from `offset` up to the mark, as one "db" line. The window's
// first line starts its bytes three columns earlier, over the prefix's
// last blanks.
void putBytesToMark(TDumpLine& line, uint32_t offset, uint32_t mark, bool first, const TLineSources& src,
                    bool memoryAddresses) {
  LineWriter w(line.text, sizeof line.text);
  w.put(memoryAddresses ? ':' : ' ');
  w.hex(shownAddress(src, offset, memoryAddresses), 8);
  w.put(first ? " db " : " db    ");
  for (uint32_t at = offset; at < mark; ++at) {
    if (at != offset) w.put(',');
    w.hex(src.image[at], 2);
  }
}

// The cap is applied before the floor, so a negative last, as for a file shorter than the range,
// always gives 0.
uint32_t clampTop(int64_t top, int64_t last) {
  if (top > last) top = last;
  return top < 0 ? 0 : uint32_t(top);
}

constexpr int64_t kLastMemoryTop = 0x100000000ll - kDumpHexBytes;

uint32_t memoryMoved(const TDumpView& view, DumpMove move, uint32_t thumb) {
  const int64_t top = view.topOffset;
  const int64_t row = kDumpHexBytes;
  // A page keeps one row of the old view; with one row or none it moves a single row. With 6 rows:
  // 8 * 5 = 40 bytes.
  const int64_t page = row * (view.rows > 1 ? view.rows - 1 : 1);
  switch (move) {
    case DumpMove::ByteBack: return clampTop(top - 1, kLastMemoryTop);
    case DumpMove::ByteOn: return clampTop(top + 1, kLastMemoryTop);
    case DumpMove::LineUp: return clampTop(top - row, kLastMemoryTop);
    case DumpMove::LineDown: return clampTop(top + row, kLastMemoryTop);
    case DumpMove::PageUp: return clampTop(top - page, kLastMemoryTop);
    case DumpMove::PageDown: return clampTop(top + page, kLastMemoryTop);
    case DumpMove::Top: return 0;
    case DumpMove::Bottom: return uint32_t(kLastMemoryTop - row * (view.rows - 1));
    case DumpMove::Thumb: return clampTop(int64_t(thumb) * row, kLastMemoryTop);
    default: return view.topOffset;
  }
}

uint32_t instructionBack(const uint8_t* image, uint32_t top, bool code16, TInstructionSet set) {
  // Decodes forward from up to 32 bytes back and answers the last instruction start below top;
  // when the decode does not land on top, that is the start crossing it, e.g. starts 95 and 98
  // with a 3-byte instruction give 98 for top 100.
  uint32_t at = top > kBackWindow ? top - kBackWindow : 0;
  uint32_t last = at;
  while (at < top) {
    last = at;
    at += instructionLength(image, at, code16, set);
  }
  return last;
}

}  // namespace

TDumpPage dumpPage(const TDumpView& view, const TLineSources& src, const TLineFormat& listingFormat) {
  TDumpPage page;
  TLineFormat fmt = listingFormat;
  fmt.memoryAddresses = view.virtualOffsets;
  const uint32_t size = src.fileSize;
  TLinePosition at{view.topOffset, kOutsideString};
  page.lines.reserve(view.rows);
  while (page.lines.size() < view.rows && at.offset < size) {
    TDumpLine& line = page.lines.emplace_back();
    line.offset = at.offset;
    line.marked = at.offset == view.markOffset;
    if (view.hexMode) {
      HexDump(at.offset, src, kDumpHexBytes, line.text, sizeof line.text, view.virtualOffsets);
      // Capped at the file size so endOffset never lies past the file.
      at.offset = at.offset + kDumpHexBytes < size ? at.offset + kDumpHexBytes : size;
    } else if (at.offset < view.markOffset &&
               uint64_t(at.offset) + instructionLength(src.image, at.offset, fmt.code16, fmt.set) > view.markOffset) {
      // The instruction here would run over the mark, so its bytes up to the mark form a db line
      // and the next line starts exactly at the mark; size() == 1 means this is the page's first
      // line.
      putBytesToMark(line, at.offset, view.markOffset, page.lines.size() == 1, src, view.virtualOffsets);
      at = {view.markOffset, kOutsideString};
    } else {
      // Before the mark, decoding may reach no further than the mark.
      const uint32_t reach = at.offset < view.markOffset ? view.markOffset : size;
      Disassembly(at, reach, src, fmt, line.text, sizeof line.text);
    }
    page.widestColumns = std::max(page.widestColumns, visibleColumns(line.text));
    if (page.lines.size() == 1) page.secondOffset = at.offset;
  }
  page.endOffset = at.offset;
  if (page.lines.size() < 2) page.secondOffset = page.endOffset;
  return page;
}

TDumpPage dumpMemoryPage(const TDumpView& view, const TGuestBytes& guest) {
  TDumpPage page;
  uint64_t at = view.topOffset;
  // at is 64-bit, so the step after a row at 0xFFFFFFF8 ends the loop instead of wrapping to 0.
  while (page.lines.size() < view.rows && at <= kLastMemoryTop + kDumpHexBytes - 1) {
    TDumpLine& line = page.lines.emplace_back();
    line.offset = uint32_t(at);
    line.marked = at == view.markOffset;
    uint8_t bytes[kDumpHexBytes];
    uint32_t count = 0;
    // The row ends at the first byte the guest cannot read, even when later bytes could be read,
    // and never passes address 0xFFFFFFFF.
    while (count < kDumpHexBytes && at + count <= 0xFFFFFFFFu && guest.read(uint32_t(at + count), bytes[count]))
      ++count;
    LineWriter w(line.text, sizeof line.text);
    w.put(':');
    w.hex(uint32_t(at), 8);
    w.put(' ');
    putHexBytes(w, bytes, count, kDumpHexBytes);
    page.widestColumns = std::max(page.widestColumns, visibleColumns(line.text));
    at += kDumpHexBytes;
    if (page.lines.size() == 1) page.secondOffset = uint32_t(std::min<uint64_t>(at, 0xFFFFFFFFu));
  }
  page.endOffset = uint32_t(std::min<uint64_t>(at, 0xFFFFFFFFu));
  if (page.lines.size() < 2) page.secondOffset = page.endOffset;
  return page;
}

uint32_t dumpMoved(const TDumpView& view, DumpMove move, uint32_t thumb, const uint8_t* image,
                   uint32_t fileSize, bool code16, TInstructionSet set) {
  if (view.guestMemory) return memoryMoved(view, move, thumb);
  const int64_t top = view.topOffset;
  const int64_t lastByte = int64_t(fileSize) - 1;
  if (move == DumpMove::ByteBack) return clampTop(top - 1, lastByte);
  if (move == DumpMove::ByteOn) return clampTop(top + 1, lastByte);
  if (view.hexMode) {
    // The last rows keep 17 bytes in view; a file shorter than that stays at 0.
    const int64_t last = int64_t(fileSize) - 17;
    // Rows less one: with 6 rows a page is 40 bytes.
    const int64_t page = int64_t(kDumpHexBytes) * view.rows - kDumpHexBytes;
    switch (move) {
      case DumpMove::LineUp: return clampTop(top - int64_t(kDumpHexBytes), last);
      case DumpMove::LineDown: return clampTop(top + int64_t(kDumpHexBytes), last);
      case DumpMove::PageUp: return clampTop(top - page, last);
      case DumpMove::PageDown: return clampTop(top + page, last);
      case DumpMove::Top: return 0;
      // The row start 32 bytes before the end, then clamped: fileSize 100 gives 68 & ~7 = 64,
      // under last 83; fileSize 20 gives a negative value, so 0.
      case DumpMove::Bottom: return clampTop((int64_t(fileSize) - 32) & ~int64_t(kDumpHexBytes - 1), last);
      case DumpMove::Thumb: return clampTop(int64_t(thumb) * kDumpHexBytes, last);
      default: return view.topOffset;
    }
  }
  uint32_t at = view.topOffset < fileSize ? view.topOffset : (fileSize ? fileSize - 1 : 0);
  const uint32_t steps = move == DumpMove::PageUp || move == DumpMove::PageDown ? view.rows : 1;
  switch (move) {
    case DumpMove::LineDown:
    case DumpMove::PageDown:
      // The last step may pass the end; clampTop brings it back to the last byte, and to 0 for an
      // empty file.
      for (uint32_t i = 0; i < steps && at < fileSize; ++i) at += instructionLength(image, at, code16, set);
      return clampTop(at, lastByte);
    case DumpMove::LineUp:
    case DumpMove::PageUp:
      for (uint32_t i = 0; i < steps && at > 0; ++i) at = instructionBack(image, at, code16, set);
      return at;
    case DumpMove::Top: return 0;
    case DumpMove::Bottom: return clampTop(lastByte, lastByte);
    case DumpMove::Thumb: return clampTop(thumb, lastByte);
    default: return view.topOffset;
  }
}

TDumpScrollRange dumpScrollRange(const TDumpView& view, uint32_t fileSize) {
  TDumpScrollRange r;
  if (view.guestMemory) {
    r.max = int32_t(kLastMemoryTop / kDumpHexBytes);
    r.position = int32_t(view.topOffset / kDumpHexBytes);
  } else if (view.hexMode) {
    // Rows less two, floored at 0: fileSize 100 has 12 rows, so max 10.
    r.max = std::max<int32_t>(0, int32_t(fileSize / kDumpHexBytes) - 2);
    r.position = int32_t(view.topOffset / kDumpHexBytes);
  } else {
    r.max = fileSize ? int32_t(std::min<uint32_t>(fileSize - 1, 0x7FFFFFFF)) : 0;
    r.position = int32_t(std::min<uint32_t>(view.topOffset, 0x7FFFFFFF));
  }
  // A top beyond the range puts the thumb at the end.
  r.position = std::min(r.position, r.max);
  return r;
}

// A turn with a positive delta gives negative moves. The remainder keeps its sign and stays in the
// accumulator: from 0, a delta of 100 with no button gives lines -2 and leaves 20. The accumulator
// is shared by both step sizes.
TDumpWheel dumpWheel(int32_t& accumulator, int32_t delta, bool rightButton, bool leftButton) {
  TDumpWheel w;
  accumulator += delta;
  const int32_t step = rightButton ? 120 : leftButton ? 120 : 40;
  int32_t& moves = rightButton ? w.bytes : w.lines;
  while (accumulator >= step) {
    accumulator -= step;
    --moves;
  }
  while (accumulator <= -step) {
    accumulator += step;
    ++moves;
  }
  return w;
}

TDumpRect dumpPlacement(int32_t x, int32_t y, int32_t width, int32_t height, int32_t lineHeight,
                        int32_t screenWidth, int32_t screenHeight) {
  // Opens 70 units right of and 25 below the point.
  TDumpRect r{x + 70, y + 25, width, height};
  if (r.left + width > screenWidth) r.left = screenWidth - 1 - width;
  if (r.left < 0) r.left = 0;
  if (r.top + height > screenHeight) r.top = std::max(0, screenHeight - height);
  // Pushed up over the point: open above its line instead.
  if (r.top < y) r.top = std::max(0, y - lineHeight - height);
  return r;
}

}  // namespace ryx

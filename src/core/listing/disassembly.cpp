/*
 * Formats one code line: the address column, a byte column coloured by relocation or trace state,
 * then an instruction, a string or db bytes. measureLine fixes the line's extent first, so
 * stepping without a buffer moves exactly as painting does. The two Disassembly overloads differ
 * in how the instruction is handled: one decodes its text straight into the buffer, the other
 * returns the decoded record.
 */
#include "core/listing/disassembly.h"

#include "core/disasm/decoder.h"
#include "core/image/image_info.h"
#include "core/listing/address_column.h"
#include "core/listing/line_extent.h"
#include "core/listing/line_writer.h"
#include "core/listing/relocation_marks.h"

namespace ryx {
namespace {

// Background code for a byte: relocation marks first, then trace states; 0 none.
uint8_t byteBackground(uint32_t offset, const TLineSources& src, const TLineFormat& fmt) {
  // Relocation marks take precedence over trace states. State 1 maps to kBackgroundRelocFirst and
  // each higher state one code further; an offset with no RVA skips the check.
  if (fmt.markRelocations && src.relocations && src.info) {
    uint32_t rva = src.info->offsetToRva(offset);
    if (uint8_t state = rva != kNone ? src.relocations->isRelocated(rva) : 0)
      return uint8_t(kBackgroundRelocFirst - 1 + state);
  }
  // The low three trace bits become an offset from kBackgroundLine; a zero state leaves the byte
  // uncoloured.
  if (src.tracer && src.tracer->hasTraceStates())
    if (uint8_t state = src.tracer->simpleByteState(offset) & 7) return uint8_t(kBackgroundLine + state);
  return 0;
}

void putByteColumn(LineWriter& w, uint32_t offset, uint32_t end, const TLineSources& src,
                   const TLineFormat& fmt) {
  const uint32_t count = end - offset;
  const uint32_t shown = count < fmt.byteColumns ? count : fmt.byteColumns;
  for (uint32_t i = 0; i < shown; ++i) {
    uint8_t background = byteBackground(offset + i, src, fmt);
    if (background) w.colour(background);
    w.hex(src.image[offset + i], 2);
    if (background) w.colour(kBackgroundLine);
  }
  // A line longer than byteColumns shows its first bytes and a '+'. A shorter line is padded, so
  // the text always starts at the same column.
  if (count > fmt.byteColumns) w.put('+');
  else w.blanksTo(kAddressColumnWidth + 2 * fmt.byteColumns + 1);
}

void putStringText(LineWriter& w, const TLineExtent& e, const uint8_t* bytes, uint32_t length) {
  const bool utf16 = e.kind == LineKind::Utf16String;
  const uint32_t unit = utf16 ? 2 : 1;
  // A terminated string's last unit is its zero, which is written as the trailing ",0" instead of
  // inside the quotes.
  const uint32_t chars = length / unit - (e.terminated ? 1 : 0);
  const char quote = utf16 ? '\'' : '"';
  w.put("db  ");
  w.colour(kColourTextRef);
  w.put("  ");
  w.put(quote);
  for (uint32_t i = 0; i < chars; ++i) {
    uint8_t c = bytes[i * unit];
    // Only the low byte of each UTF-16 unit is shown; tabs, line breaks and non-string bytes show
    // as dots.
    w.put(c == 0x0A || c == 0x0D || c == 0x09 || !isStringChar(c) ? '.' : char(c));
  }
  w.put(quote);
  w.colour(kColourText);
  if (e.terminated) w.put(",0");
}

void putBytesText(LineWriter& w, const uint8_t* bytes, uint32_t length) {
  w.put("db    ");
  for (uint32_t i = 0; i < length; ++i) {
    if (i) w.put(',');
    w.hex(bytes[i], 2);
  }
}

}  // namespace

namespace {

// The line at `at` into w; an instruction line's text is left to `text`,
// which gets the decoded record, its address delta and known registers.
template <class InstructionText>
void writeLine(TLinePosition& at, uint32_t reach, const TLineSources& src, const TLineFormat& fmt, LineWriter* w,
               InstructionText&& text) {
  // Clamping keeps measureLine inside the file; at or past reach there is no line and `at` does
  // not move.
  if (reach > src.fileSize) reach = src.fileSize;
  if (at.offset >= reach) return;
  const TLineExtent e = measureLine(at.offset, at.stringState, reach, src, fmt);
  const uint32_t offset = at.offset;
  // `at` advances before anything is written, so a null writer still steps.
  at.offset = e.end;
  at.stringState = e.nextState;
  if (!w) return;

  const uint32_t lineOffset = offset - fmt.dosAdjustment;
  const uint8_t* bytes = src.image + offset;
  const uint32_t shown = putAddressColumn(*w, lineOffset, src, fmt.memoryAddresses);
  putByteColumn(*w, offset, e.end, src, fmt);
  switch (e.kind) {
    case LineKind::Instruction:
      if (w->cut()) break;
      // The delta is the line's offset minus its shown address; offset 0x400 shown as 0x401000
      // gives -0x400C00.
      text(bytes, int32_t(lineOffset - shown), src.tracer ? src.tracer->knownRegisters() : nullptr);
      break;
    case LineKind::ByteString:
    case LineKind::Utf16String: putStringText(*w, e, bytes, e.end - offset); break;
    case LineKind::Bytes: putBytesText(*w, bytes, e.end - offset); break;
  }
}

bool tooSmall(uint32_t capacity, const TLineSources& src, const TLineFormat& fmt) {
  if (capacity >= minDisassemblyCapacity(fmt)) return false;
  reportLineFault(src, {"字串没有足够的空间 针对这个反汇编!", "Disassembly() : 字串大小错误"});
  return true;
}

}  // namespace

bool Disassembly(TLinePosition& at, uint32_t reach, const TLineSources& src, const TLineFormat& fmt,
                 char* out, uint32_t capacity) {
  // Without a buffer the call only steps `at`, using a text callback that does nothing.
  if (!out) {
    writeLine(at, reach, src, fmt, nullptr, [](const uint8_t*, int32_t, const TKnownRegs*) {});
    return true;
  }
  if (tooSmall(capacity, src, fmt)) {
    if (capacity) out[0] = 0;
    return false;
  }
  LineWriter w(out, capacity);
  writeLine(at, reach, src, fmt, &w, [&](const uint8_t* bytes, int32_t delta, const TKnownRegs* regs) {
    decodeInstruction(bytes, DISASM_SYMBOLS, src.image, delta, out, capacity, fmt.code16, fmt.set, regs, src.symbols);
  });
  return true;
}

bool Disassembly(TLinePosition& at, uint32_t reach, const TLineSources& src, const TLineFormat& fmt, LineWriter& w,
                 TLineInstruction& instruction) {
  instruction.decoded = false;
  // The check uses kListingLineCapacity, the line size this overload serves, and not the writer's
  // buffer.
  if (tooSmall(kListingLineCapacity, src, fmt)) return false;
  writeLine(at, reach, src, fmt, &w, [&](const uint8_t* bytes, int32_t delta, const TKnownRegs* regs) {
    decodeInstruction(bytes, src.image, delta, fmt.code16, fmt.set, instruction.insn);
    // The symbols and known registers are kept with the record, so the caller can write the text
    // later.
    instruction.inputs = TTextInputs{src.symbols, regs};
    instruction.decoded = true;
  });
  return true;
}

}  // namespace ryx

// The one-pass x86 decoder for 32- and 16-bit code: 80386 to Pentium Pro
// integer, system and x87 instructions, and with the modern set the later
// integer and vector instructions (MMX, SSE..., AVX). One pass fills the instruction
// record (instruction.h); the text is written from it. Callers take the
// record, the length, the text, or the raw-byte tests below. Re-entrant: all
// state lives in the call and the caller's objects.
#pragma once
#include <cstdint>

#include "core/disasm/instruction.h"
#include "core/disasm/instruction_set.h"
#include "core/disasm/known_registers.h"
#include "core/disasm/symbol_source.h"

namespace ryx {


enum DisasmMode : uint32_t {
  DISASM_LENGTH = 0,   // only the position advances
  DISASM_SYMBOLS = 1,  // text, with operand annotations
  DISASM_PLAIN = 2     // text without annotations
};

// Decodes the instruction at `pos` and leaves `pos` on the byte after it; an
// undecodable byte counts as a one-byte "db" instruction. In the text modes
// the text is appended to `out` (capacity `outSize` >= 1 including the zero)
// and cut where it would overflow. `imageStart` is the start of the image
// buffer and `addressDelta` turns image offsets into displayed addresses
// (target = offset - delta). The buffer must hold 16 readable bytes after the
// last byte of the image. `regs` and `symbols` may be null.
// Remembers a long run of prefix bytes that a decode met, so that decoding at
// every byte of the run (the extreme scan) reads the run once instead of once
// per position. Only valid while the bytes it saw do not change: keep one per
// pass over a locked image.
struct TPrefixRun {
  const uint8_t* at = nullptr;      // the counts below cover [at, end)
  const uint8_t* end = nullptr;     // the first byte after the run
  const uint8_t* lastSegment = nullptr;
  const uint8_t* lastRepeat = nullptr;
  const uint8_t* secondLastRepeat = nullptr;
  uint32_t sizePrefixes = 0, addressPrefixes = 0, locks = 0;
  uint32_t locksAfterLastRepeat = 0;
};

// Decodes the instruction at `pos` into `out` and returns its length (1 for
// an undecodable byte, which leaves `out.valid` false). Relative targets are
// image offsets less `addressDelta`. The buffer must hold 16 readable bytes
// after the last byte of the image. `run` may be null.
uint32_t decodeInstruction(const uint8_t* pos, const uint8_t* imageStart, int32_t addressDelta, bool code16,
                           TInstructionSet set, TInstruction& out, TPrefixRun* run = nullptr);

void decodeInstruction(const uint8_t*& pos, DisasmMode mode, const uint8_t* imageStart,
                       int32_t addressDelta, char* out, uint32_t outSize, bool code16, TInstructionSet set,
                       const TKnownRegs* regs = nullptr, const TSymbolSource* symbols = nullptr);

// The length of the instruction at `pos`, as decodeInstruction finds it (1
// for an undecodable byte), without filling a record: unprefixed 32-bit
// instructions take a few table look-ups. The same readable bytes as there.
uint32_t instructionLength(const uint8_t* pos, bool code16, TInstructionSet set);

// The image offset `count` instructions before `offset` (offset <= file size)
// in the file's bytes, found by decoding forward from up to 48 bytes before
// it. Returns `offset` unchanged without bytes.
uint32_t previousInstruction(const uint8_t* bytes, uint32_t offset, uint32_t count, bool code16,
                             TInstructionSet set);

// ret / retf, with or without an immediate.
inline bool isReturn(const uint8_t* p) { return p[0] == 0xC2 || p[0] == 0xC3 || p[0] == 0xCA || p[0] == 0xCB; }

// jmp rel8/rel32/far and jmp through a register or memory (FF /4, FF /5).
inline bool isUnconditionalJump(const uint8_t* p) {
  if (p[0] == 0xEB || p[0] == 0xE9 || p[0] == 0xEA) return true;
  return p[0] == 0xFF && ((p[1] & 0x38) == 0x20 || (p[1] & 0x38) == 0x28);
}

}  // namespace ryx

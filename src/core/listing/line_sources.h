// What the listing line formatters read besides the file's bytes, and the
// view settings they format with. The tracer comes in through a small
// interface; until a trace exists callers pass null and nothing is marked.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "core/disasm/instruction_set.h"
#include "core/disasm/known_registers.h"
#include "core/disasm/symbol_source.h"
#include "core/ui/message.h"

namespace ryx {

class TImageInfo;
class TRelocationMarks;

class ITracerState {
 public:
  virtual ~ITracerState() = default;
  // Register values the tracer has pinned down; null when none.
  virtual const TKnownRegs* knownRegisters() const = 0;
  // Whether a trace visualisation records byte states.
  virtual bool hasTraceStates() const = 0;
  // 0 untouched; bit 0 written, bit 1 read, bit 2 executed.
  virtual uint8_t simpleByteState(uint32_t offset) const = 0;
  // The fixed value of the segment register named by its first letter
  // ('c', 'd', 'e', 'f', 'g', 's'); 0 when it is not fixed.
  virtual uint32_t fixedSegment(char letter) const = 0;
  virtual bool isBreakPoint(uint32_t offset) const = 0;
};

// The locked file and what was derived from it.
struct TLineSources {
  const uint8_t* image = nullptr;  // the file block: fileSize bytes + 16 zero bytes
  uint32_t fileSize = 0;
  const TImageInfo* info = nullptr;
  const TRelocationMarks* relocations = nullptr;  // null: the image has no table
  const ITracerState* tracer = nullptr;           // null: no trace
  const TSymbolSource* symbols = nullptr;         // null: no annotations
  // Where the formatters put the message boxes of their own faults (a buffer
  // too small, a marker the decoder never writes); null: dropped.
  std::vector<TMessage>* faults = nullptr;
};

inline void reportLineFault(const TLineSources& src, TMessage fault) {
  if (src.faults) src.faults->push_back(std::move(fault));
}

// How lines are formatted: the view modes and settings that matter.
struct TLineFormat {
  uint32_t byteColumns = 10;
  bool autoStrings = false;
  bool markRelocations = false;
  bool memoryAddresses = false;  // else file offsets
  bool code16 = false;
  TInstructionSet set = TInstructionSet::Classic;
  uint32_t minStringLength = 4;
  // Subtracted from a line's offset before its address is shown: the DOS
  // header size for an MZ file without PE shown with memory addresses.
  uint32_t dosAdjustment = 0;
  // Rows without colour switches and reference markers, for text output:
  // what the window would have stripped is never written.
  bool plainText = false;
};

}  // namespace ryx

// One code line of the listing: address, up to `byteColumns` bytes, then an
// instruction, a text string found inside the code (with auto strings on) or
// the bytes as "db". Also the step from one line to the next.
#pragma once
#include <cstdint>

#include "core/disasm/instruction.h"
#include "core/disasm/instruction_text.h"
#include "core/listing/line_sources.h"
#include "core/listing/line_writer.h"
#include "core/disasm/markup_codes.h"
#include "core/listing/string_probe.h"

namespace ryx {

// A line start and the string state the line before it left.
struct TLinePosition {
  uint32_t offset = 0;
  uint8_t stringState = kOutsideString;
};

// The instruction of an instruction line, for a caller that writes its text
// itself: the record and what its text is written with.
struct TLineInstruction {
  bool decoded = false;
  TInstruction insn;
  TTextInputs inputs;
};

// Smallest buffer Disassembly accepts; 400 characters hold any line.
inline uint32_t minDisassemblyCapacity(const TLineFormat& fmt) { return 2 * fmt.byteColumns + 32; }

// Formats the line at `at` into out, or with out null only steps, and leaves
// `at` on the next line. The line ends at `reach` at the latest (the file's
// end, or the tracer's instruction, which must start a line of its own). A
// buffer below minDisassemblyCapacity shows a message, is left empty and `at`
// stays (false). An over-long line is cut, never written past the buffer.
bool Disassembly(TLinePosition& at, uint32_t reach, const TLineSources& src, const TLineFormat& fmt,
                 char* out, uint32_t capacity);

// The same into w, for a listing line of kListingLineCapacity: an
// instruction line stops after its byte column and its instruction is
// decoded into `instruction`, for the caller to write.
bool Disassembly(TLinePosition& at, uint32_t reach, const TLineSources& src, const TLineFormat& fmt, LineWriter& w,
                 TLineInstruction& instruction);

}  // namespace ryx

// The pieces instruction text is handed out in. The text writer
// (instruction_text.h) never writes characters itself: it gives each piece,
// typed, to a sink, which writes plain text (disasm::TextOut), or colours and
// click targets as well (the listing's markup). A sink offers:
//   piece(kind, text) with a char, a C string or the first `count` characters
//     of a fixed name;
//   number(value, digits): a plain number, "%.NX";
//   reference(kind, letter, value, digits) and farReference(kind, selector,
//     offset, digits): numbers the listing may turn into references
//     (MarkerKind; letter: the segment letter of a 16-bit offset, 0 none);
//   notes(): an IAnnotationSink (symbol_source.h) for operand annotations;
//   written() and full().
#pragma once
#include <cstdint>

namespace ryx {

enum class TextPiece : uint8_t {
  Prefix,       // "lock", "repnz", "repz" with their blanks
  Mnemonic,     // with its size letter, "v" of a VEX form
  Blanks,       // the fill up to the operand column
  Register,     // general, segment, control, x87, MMX and vector registers
  SizeWord,     // "dword ptr " and the like
  Punctuation,  // "," "[" "]" "+" "-" "*" ":" "(" ")"
  Decoration    // what an encoding adds to an operand (masks, broadcasts, rounding)
};

}  // namespace ryx

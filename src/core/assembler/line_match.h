// Whether a candidate's decoded text says what the user typed: the same
// prefixes, mnemonic and operands, numbers compared at the width the
// instruction gives them (so "-1" is the byte FF of a byte immediate).
#pragma once
#include "core/assembler/asm_syntax.h"
#include "core/disasm/instruction.h"

namespace ryx::assembler {

// `decoded` is the text of `insn` read back. A typed memory operand without
// a size word matches any size; `impliedSize` receives the size the
// candidate gives it (kNoSizeWord when every size was typed).
bool sameInstruction(const TAsmLine& typed, const TAsmLine& decoded, const TInstruction& insn, int& impliedSize);

}  // namespace ryx::assembler

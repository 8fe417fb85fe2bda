// Assembles one instruction line of the listing's syntax (asm_syntax.h) into
// its shortest encoding. Candidates come from the decoder's own tables; each
// is decoded again and kept only when its text reads as the typed line, so
// the assembler accepts exactly what the decoder prints, no more.
#pragma once
#include <cstdint>
#include <string>

namespace ryx {

constexpr uint32_t kMaxAssembledLength = 24;

struct TAssembly {
  uint32_t length = 0;  // 0: not understood, `error` says why
  uint8_t bytes[kMaxAssembledLength] = {};
  std::string error;
};

// `address` is where the instruction will stand: relative branches are
// encoded against it. `code16` selects 16-bit code.
TAssembly assembleInstruction(const char* text, uint32_t address, bool code16);

// The assembler library's call: the code of `text` (NUL-terminated, read up
// to kMaxAssemblyText characters) into `code`, which holds
// kAssemblyBufferSize bytes. Returns the number of bytes written; 0 when the
// text is not understood, too long, or the code would not fit.
constexpr uint32_t kAssemblyBufferSize = 64;
constexpr uint32_t kMaxAssemblyText = 255;
uint32_t assembleIntoBuffer(uint8_t* code, const char* text, uint32_t address, bool code16);

}  // namespace ryx

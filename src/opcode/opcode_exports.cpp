// The assembler library's exports, with the C calling convention: the code
// of one instruction line into a 64-byte buffer, the number of bytes as the
// result (0: the text was not understood).
#include <cstdint>

#include "core/assembler/assembler.h"

#define RYX_OPCODE_EXPORT extern "C" __declspec(dllexport)

RYX_OPCODE_EXPORT uint32_t __cdecl opcode(uint8_t* code, const char* text, uint32_t address) {
  return ryx::assembleIntoBuffer(code, text, address, false);
}

RYX_OPCODE_EXPORT uint32_t __cdecl opcode16(uint8_t* code, const char* text, uint32_t address) {
  return ryx::assembleIntoBuffer(code, text, address, true);
}

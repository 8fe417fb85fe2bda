/* A stand-in assembler library for the window tests: fixed answers for a
   few words, so the edit-instruction dialog can be driven through every
   outcome. "nop": 90; "long": 16 x CC; "huge": a length past the 64-byte
   buffer (only 64 bytes written); "addr": the address argument's 4 bytes;
   "mode": 32 or 16, the entry that was called; anything else: 0. */
#include <stdint.h>
#include <string.h>

static uint32_t assemble(uint8_t* code, const char* text, uint32_t address, uint8_t bits) {
  if (strcmp(text, "nop") == 0) {
    code[0] = 0x90;
    return 1;
  }
  if (strcmp(text, "long") == 0) {
    memset(code, 0xCC, 16);
    return 16;
  }
  if (strcmp(text, "huge") == 0) {
    memset(code, 0xCC, 64);
    return 65;
  }
  if (strcmp(text, "addr") == 0) {
    memcpy(code, &address, 4);
    return 4;
  }
  if (strcmp(text, "mode") == 0) {
    code[0] = bits;
    return 1;
  }
  return 0;
}

__declspec(dllexport) uint32_t __cdecl opcode(uint8_t* code, const char* text, uint32_t address) {
  return assemble(code, text, address, 32);
}

__declspec(dllexport) uint32_t __cdecl opcode16(uint8_t* code, const char* text, uint32_t address) {
  return assemble(code, text, address, 16);
}

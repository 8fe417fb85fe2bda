// The assembler library opcode.dll, loaded by its full path from one folder
// (the program's own) and never through the library search path, so a file
// of that name in the current directory is never run. Freed when this goes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace ryx::win {

// The folder of the running program, with a trailing backslash.
std::wstring ProgramFolder();

class TOpcodeLibrary {
 public:
  explicit TOpcodeLibrary(const std::wstring& folder);
  ~TOpcodeLibrary();
  TOpcodeLibrary(const TOpcodeLibrary&) = delete;
  TOpcodeLibrary& operator=(const TOpcodeLibrary&) = delete;

  // Loaded and has its "opcode" entry.
  bool usable() const { return entry_ != nullptr; }
  // Assembles text at address into code (64 bytes): 32-bit code, or 16-bit
  // code through "opcode16" when code16 is asked and the library has it.
  // The library's answer: the number of bytes, 0 when not understood.
  uint32_t assemble(uint8_t* code, const char* text, uint32_t address, bool code16) const;

 private:
  using TEntry = uint32_t(__cdecl*)(uint8_t* code, const char* text, uint32_t address);
  HMODULE module_ = nullptr;
  TEntry entry_ = nullptr;
  TEntry entry16_ = nullptr;
};

}  // namespace ryx::win

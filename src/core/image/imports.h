// The import model: every module and function that the image imports, plus
// those the tracer resolved at run time. The tracer does not run the system
// loader, so the import address table still holds the file's values (hint/name
// RVAs or ordinal flags); each such value, or a pseudo address handed out
// here, stands for one imported function.
#pragma once
#include <cstdint>
#include <string>

namespace ryx {

// Names are cut to this many characters.
constexpr size_t kImportNameMax = 79;
constexpr uint32_t kFirstModuleBase = 0xD0121000;
constexpr uint32_t kModuleBaseStep = 0x1000;
constexpr uint32_t kFirstImportAddress = 0x0B017384;
constexpr uint32_t kImportAddressStep = 19;

struct TImportedModule {
  uint32_t base = 0;        // pseudo base address
  std::string name;         // as written in the import directory
  bool tracerUsed = false;  // once the tracer resolved a function of it
};

struct TImportedFunction {
  uint32_t value = 0;       // lookup-table entry from the file, or a pseudo address
  uint32_t moduleBase = 0;  // base of its module
  std::string name;
  bool fromFile = false;    // read from the import directory, else added by the tracer
};

// "ORD: %.4X" with the low 16 bits of an ordinal entry.
std::string ordinalName(uint32_t ordinal);

}  // namespace ryx

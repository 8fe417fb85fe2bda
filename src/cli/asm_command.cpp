// ryx asm TEXT [--at ADDR] [--bits 16|32]: the bytes our assembler makes of
// one instruction line, as hex pairs that `ryx patch --hex` takes back.
#include <cstdio>
#include <cstring>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "core/assembler/assembler.h"

namespace ryx::cli {

int asmCommand(const Args& args) {
  static constexpr const char* kUsage = "usage: ryx asm TEXT [--at ADDR] [--bits 16|32]\n";
  TArguments a;
  uint32_t address = 0;
  int bits = 0;
  const char* error = a.split(args, {}, {"--at", "--bits"});
  if (error && std::strcmp(error, "no file given") == 0) error = "no instruction text";  // the text stands there
  if (!error) error = a.number("--at", address);
  if (!error) error = a.bits(bits);
  if (error) return usageError("asm", error, kUsage);

  TAssembly result = assembleInstruction(a.file().c_str(), address, bits == 16);
  if (!result.length) return commandError("asm", result.error);
  for (uint32_t i = 0; i < result.length; ++i) std::printf(i ? " %.2X" : "%.2X", result.bytes[i]);
  std::printf("\n");
  return 0;
}

}  // namespace ryx::cli

// ryx imports FILE: the import model, per module in model order a line
// "module 0x%08X NAME" (pseudo base, name) and then "  0x%08X NAME" (value,
// name) for each of its functions.
#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/loaded_document.h"

namespace ryx::cli {

int importsCommand(const Args& args) {
  TArguments a;
  if (const char* error = a.split(args, {}, {})) return usageError("imports", error, "usage: ryx imports FILE\n");
  std::unique_ptr<TDocument> document = loadDocument(a.file(), "imports");
  if (!document) return 1;
  const TImportRegistry& imports = document->imports();
  for (const TImportedModule& m : imports.modules()) {
    std::printf("module 0x%08X %s\n", m.base, m.name.c_str());
    for (const TImportedFunction& f : imports.functions())
      if (f.moduleBase == m.base) std::printf("  0x%08X %s\n", f.value, f.name.c_str());
  }
  return 0;
}

}  // namespace ryx::cli

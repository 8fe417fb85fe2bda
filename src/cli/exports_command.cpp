// ryx exports FILE: the names that loading the file stores, one per line,
// "0x%08X NAME" (memory address, name), in address order.
#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/loaded_document.h"

namespace ryx::cli {

int exportsCommand(const Args& args) {
  TArguments a;
  if (const char* error = a.split(args, {}, {})) return usageError("exports", error, "usage: ryx exports FILE\n");
  std::unique_ptr<TDocument> document = loadDocument(a.file(), "exports");
  if (!document) return 1;
  document->nameExports();
  for (const auto& [address, text] : document->names().snapshot()) std::printf("0x%08X %s\n", address, text.c_str());
  return 0;
}

}  // namespace ryx::cli

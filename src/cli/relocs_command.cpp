// ryx relocs FILE: every entry of the base relocation table in the table's
// order, type-0 fillers included, as "%08X TYPE": the RVA the entry fixes
// (its block's page plus its page offset) and its type in decimal.
#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/loaded_document.h"

namespace ryx::cli {

int relocsCommand(const Args& args) {
  TArguments a;
  if (const char* error = a.split(args, {}, {})) return usageError("relocs", error, "usage: ryx relocs FILE\n");
  std::unique_ptr<TDocument> document = loadDocument(a.file(), "relocs");
  if (!document) return 1;
  const TRelocationMarks* table = document->relocationMarks();
  if (!table) return 0;
  for (const TRelocationBlock& block : table->blocks())
    for (uint32_t i = 0; i < block.count; ++i) {
      const uint16_t entry = table->entries()[block.firstEntry + i];
      std::printf("%08X %u\n", block.pageRva + (entry & 0xFFFu), unsigned(entry >> 12));
    }
  return 0;
}

}  // namespace ryx::cli

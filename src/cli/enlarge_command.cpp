// ryx enlarge FILE OUT: writes FILE to OUT with every section enlarged to its
// virtual size, as the window's enlarged save does (no backup, no reload).
#include "cli/commands.h"
#include "cli/arguments.h"
#include "cli/loaded_document.h"
#include "cli/output_file.h"

namespace ryx::cli {
namespace {

constexpr const char* kUsage = "usage: ryx enlarge FILE OUT\n";

}  // namespace

int enlargeCommand(const Args& args) {
  if (args.size() != 2 || args[0].rfind("--", 0) == 0 || args[1].rfind("--", 0) == 0)
    return usageError("enlarge", "takes FILE and OUT", kUsage);
  if (const char* error = checkOutput(args[0], args[1])) return usageError("enlarge", error, kUsage);
  std::unique_ptr<TDocument> document = loadDocument(args[0], "enlarge");
  if (!document) return 1;
  return saveExitCode("enlarge", document->saveEnlarged(args[1], false, true));
}

}  // namespace ryx::cli

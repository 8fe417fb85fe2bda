// ryx enlarge FILE OUT: writes FILE to OUT with every section enlarged to its
// virtual size, as the window's enlarged save does (no backup, no reload).
#include "cli/commands.h"
#include "cli/arguments.h"
#include "cli/loaded_image.h"
#include "cli/output_file.h"
#include "core/saving/enlarged_layout.h"

namespace ryx::cli {
namespace {

constexpr const char* kUsage = "usage: ryx enlarge FILE OUT\n";

}  // namespace

int enlargeCommand(const Args& args) {
  if (args.size() != 2 || args[0].rfind("--", 0) == 0 || args[1].rfind("--", 0) == 0)
    return usageError("enlarge", "takes FILE and OUT", kUsage);
  if (const char* error = checkOutput(args[0], args[1])) return usageError("enlarge", error, kUsage);
  std::unique_ptr<TLoadedImage> loaded = loadImage(args[0], "enlarge");
  if (!loaded) return 1;
  TBlockLock lock(loaded->file.block.get());
  TEnlargedLayout layout = enlargedLayout(lock.bytes(), loaded->file.size, loaded->image.isPE != 0);
  if (layout.refused) return messageError("enlarge", layout.refusal);
  return writeOutput("enlarge", *loaded, args[1], layout.plan, true);
}

}  // namespace ryx::cli

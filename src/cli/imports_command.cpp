// ryx imports FILE: the import model, per module in model order a line
// "module 0x%08X NAME" (pseudo base, name) and then "  0x%08X NAME" (value,
// name) for each of its functions.
#include <cstdio>

#include "cli/commands.h"
#include "cli/loaded_image.h"

namespace ryx::cli {

int importsCommand(const Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: ryx imports FILE\n");
    return 1;
  }
  std::unique_ptr<TLoadedImage> loaded = loadImage(args[0], "imports");
  if (!loaded) return 1;
  const TImageInfo& image = loaded->image;
  for (const TImportedModule& m : image.modules) {
    std::printf("module 0x%08X %s\n", m.base, m.name.c_str());
    for (const TImportedFunction& f : image.functions)
      if (f.moduleBase == m.base) std::printf("  0x%08X %s\n", f.value, f.name.c_str());
  }
  return 0;
}

}  // namespace ryx::cli

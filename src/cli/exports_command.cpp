// ryx exports FILE: the names that loading the file stores, one per line,
// "0x%08X NAME" (memory address, name), in address order.
#include <cstdio>

#include "cli/commands.h"
#include "cli/loaded_image.h"
#include "core/image/exports.h"
#include "core/project/comment_container.h"

namespace ryx::cli {

int exportsCommand(const Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: ryx exports FILE\n");
    return 1;
  }
  std::unique_ptr<TLoadedImage> loaded = loadImage(args[0], "exports");
  if (!loaded) return 1;
  TCommentContainer names;
  exportNamesToStore(loaded->image, names);
  for (const auto& [address, text] : names.snapshot()) std::printf("0x%08X %s\n", address, text.c_str());
  return 0;
}

}  // namespace ryx::cli

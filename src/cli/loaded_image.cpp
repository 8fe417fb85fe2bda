/*
 * Reads a command's file into a block and parses its image model, printing open or load failures
 * as loadDocument does. The result keeps the block together with the image.
 */
#include "cli/loaded_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ryx::cli {

std::unique_ptr<TLoadedImage> loadImage(const std::string& path, const char* command) {
  auto loaded = std::make_unique<TLoadedImage>();
  loaded->file = readFileIntoBlock(path);
  if (loaded->file.error == LoadError::Open) {
    std::fprintf(stderr, "ryx %s: cannot open %s: %s\n", command, path.c_str(), std::strerror(errno));
    return nullptr;
  }
  if (loaded->file.error != LoadError::None) {
    std::fprintf(stderr, "ryx %s: cannot load %s: %s\n", command, path.c_str(),
                 loadErrorText(loaded->file.error, path).text.c_str());
    return nullptr;
  }
  // The name given to parse is the part after the last / or \, so "dir\a.exe" gives "a.exe".
  size_t slash = path.find_last_of("/\\");
  loaded->image.parse(loaded->file.block.get(), loaded->file.size,
                      slash == std::string::npos ? path : path.substr(slash + 1));
  return loaded;
}

}  // namespace ryx::cli

// The file of a command line, read and parsed; failures are printed on stderr.
#pragma once
#include <memory>
#include <string>

#include "core/document/file_loader.h"
#include "core/image/image_info.h"

namespace ryx::cli {

struct TLoadedImage {
  TLoadedFile file;
  TImageInfo image;
};

// Null after printing "ryx COMMAND: cannot ..." when the file cannot be read.
std::unique_ptr<TLoadedImage> loadImage(const std::string& path, const char* command);

}  // namespace ryx::cli

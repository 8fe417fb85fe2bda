// Reading a whole file into a new file block, with the load step's five
// failure codes and their messages.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/image/file_block.h"
#include "core/ui/message.h"

namespace ryx {

enum class LoadError : uint32_t { None = 0, Open = 1, Size = 2, Allocate = 3, Lock = 4, Read = 5 };

struct TLoadedFile {
  LoadError error = LoadError::None;
  std::unique_ptr<TFileBlock> block;  // set exactly when error is None
  uint32_t size = 0;
};

// Files of TFileBlock::kMaxFileSize bytes or more fail with Allocate.
TLoadedFile readFileIntoBlock(const std::string& path);

// The failure's message box (exclamation icon); empty text for None.
TMessage loadErrorText(LoadError error, const std::string& path);

}  // namespace ryx

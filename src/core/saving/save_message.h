// A message box a save shows instead of writing, or after failing.
#pragma once
#include <string>

#include "core/ui/prompt.h"

namespace ryx {

struct TSaveMessage {
  std::string text;
  std::string caption;
  MsgIcon icon = MsgIcon::None;
};

}  // namespace ryx

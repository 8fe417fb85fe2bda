// A message box a save shows instead of writing, or after failing.
#pragma once
#include "core/ui/message.h"

namespace ryx {

using TSaveMessage = TMessage;

}  // namespace ryx

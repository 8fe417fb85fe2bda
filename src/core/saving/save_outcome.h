// What a save of the document came to, for the window to show.
#pragma once
#include "core/saving/save_message.h"

namespace ryx {

struct TSaveOutcome {
  bool ok = false;
  // The old file could not become the backup and nothing was written: the
  // message asks whether to save without one.
  bool backupFailed = false;
  TSaveMessage message;  // unless ok: the refusal or failure to show
};

}  // namespace ryx

// The question asked before the document closes or loads another file.
#pragma once
#include "core/ui/message.h"

namespace ryx {

struct TCloseQuestion {
  bool ask = false;
  TMessage question;  // yes, no or cancel
};

TCloseQuestion closeQuestion(bool fileChanged, bool projectChanged);

}  // namespace ryx

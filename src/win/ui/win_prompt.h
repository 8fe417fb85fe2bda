// The real message boxes and common dialogs behind the program's prompt seam.
#pragma once
#include "core/ui/prompt.h"

namespace ryx::win {

class TWinPrompt : public IPrompt {
 public:
  MsgAnswer message(const TMessage& message, void* owner) override;
  FileDialogAnswer fileDialog(const FileDialogRequest& request) override;
  ColorDialogAnswer colorDialog(const ColorDialogRequest& request) override;
};

}  // namespace ryx::win

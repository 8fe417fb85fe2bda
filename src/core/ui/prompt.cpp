#include "core/ui/prompt.h"

#include <atomic>
#include <cstdio>

namespace ryx {
namespace {

// Without a window system: say what would have been asked, answer as a
// cautious user would (No to questions, Cancel to dialogs).
class StderrPrompt : public IPrompt {
 public:
  MsgAnswer message(const TMessage& r, void*) override {
    std::fprintf(stderr, "%s: %s\n", r.caption.c_str(), r.text.c_str());
    switch (r.buttons) {
      case MsgButtons::Ok: return MsgAnswer::Ok;
      case MsgButtons::OkCancel: return MsgAnswer::Cancel;
      case MsgButtons::YesNo: return MsgAnswer::No;
      case MsgButtons::YesNoCancel: return MsgAnswer::Cancel;
    }
    return MsgAnswer::Cancel;
  }
  FileDialogAnswer fileDialog(const FileDialogRequest&) override { return {}; }
  ColorDialogAnswer colorDialog(const ColorDialogRequest&) override { return {}; }
};

StderrPrompt defaultPrompt;
std::atomic<IPrompt*> current{&defaultPrompt};

}  // namespace

IPrompt& prompt() { return *current.load(); }

IPrompt* setPrompt(IPrompt* p) {
  return current.exchange(p ? p : &defaultPrompt);
}

MsgAnswer showMessage(const TMessage& m, void* owner) { return prompt().message(m, owner); }

}  // namespace ryx

// Installs itself as the program's prompt for the length of a test and
// records every request; answers from a queue (default: Ok / Cancel).
#pragma once
#include <deque>
#include <vector>

#include "core/ui/prompt.h"

namespace ryx::test {

// A message as it reached the prompt, with the window that owns its box.
struct RecordedMessage : TMessage {
  void* owner = nullptr;
};

class PromptRecorder : public IPrompt {
 public:
  PromptRecorder() { previous_ = setPrompt(this); }
  ~PromptRecorder() override { setPrompt(previous_); }

  MsgAnswer message(const TMessage& m, void* owner) override {
    RecordedMessage r;
    static_cast<TMessage&>(r) = m;
    r.owner = owner;
    messages.push_back(r);
    if (answers.empty()) return MsgAnswer::Ok;
    MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  FileDialogAnswer fileDialog(const FileDialogRequest& r) override {
    fileDialogs.push_back(r);
    return fileAnswer;
  }
  ColorDialogAnswer colorDialog(const ColorDialogRequest& r) override {
    colorDialogs.push_back(r);
    if (colorAnswers.empty()) return {};
    ColorDialogAnswer a = colorAnswers.front();
    colorAnswers.pop_front();
    return a;
  }

  std::vector<RecordedMessage> messages;
  std::vector<FileDialogRequest> fileDialogs;
  std::deque<MsgAnswer> answers;
  std::vector<ColorDialogRequest> colorDialogs;
  std::deque<ColorDialogAnswer> colorAnswers;  // default: cancelled
  FileDialogAnswer fileAnswer;

 private:
  IPrompt* previous_;
};

}  // namespace ryx::test

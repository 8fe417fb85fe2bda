// Installs itself as the program's prompt for the length of a test and
// records every request; answers from a queue (default: Ok / Cancel).
#pragma once
#include <deque>
#include <vector>

#include "core/ui/prompt.h"

namespace ryx::test {

class PromptRecorder : public IPrompt {
 public:
  PromptRecorder() { previous_ = setPrompt(this); }
  ~PromptRecorder() override { setPrompt(previous_); }

  MsgAnswer message(const MessageRequest& r) override {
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

  std::vector<MessageRequest> messages;
  std::vector<FileDialogRequest> fileDialogs;
  std::deque<MsgAnswer> answers;
  std::vector<ColorDialogRequest> colorDialogs;
  std::deque<ColorDialogAnswer> colorAnswers;  // default: cancelled
  FileDialogAnswer fileAnswer;

 private:
  IPrompt* previous_;
};

}  // namespace ryx::test

// The one seam through which the program asks the user anything: message
// boxes, file dialogs and the colour dialog. The Win32 program installs the
// real dialogs; tests install a recorder that reads the request and answers.
// Texts are UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/ui/message.h"

namespace ryx {

struct FileFilter {
  std::string label;    // "全部文件(*.*)"
  std::string pattern;  // "*.*"
};

struct FileDialogRequest {
  void* owner = nullptr;
  bool save = false;
  std::string title;
  std::vector<FileFilter> filters;
  std::string fileName;  // initial name
  std::string defaultExtension;
  bool mustExist = true;  // file and path must exist (open dialogs)
};

struct FileDialogAnswer {
  bool confirmed = false;
  std::string fileName;  // full path, in the system's narrow code page
};

struct ColorDialogRequest {
  void* owner = nullptr;
  uint32_t color = 0;                // 0xBBGGRR
  std::vector<uint32_t> customColors;  // 16 entries, updated by the dialog
};

struct ColorDialogAnswer {
  bool confirmed = false;
  uint32_t color = 0;
  std::vector<uint32_t> customColors;
};

class IPrompt {
 public:
  virtual ~IPrompt() = default;
  // owner: the native window handle, null for an owner-less box. An empty
  // caption is the system's default one.
  virtual MsgAnswer message(const TMessage& message, void* owner) = 0;
  virtual FileDialogAnswer fileDialog(const FileDialogRequest& request) = 0;
  virtual ColorDialogAnswer colorDialog(const ColorDialogRequest& request) = 0;
};

// The installed prompt; a stderr printer that answers Ok/No/cancels until
// the program or a test installs its own.
IPrompt& prompt();
// Installs `p` (not owned) and returns the previous one; null restores the default.
IPrompt* setPrompt(IPrompt* p);

// A message or question, as a box of the installed prompt.
MsgAnswer showMessage(const TMessage& message, void* owner = nullptr);
// A result's error as a box, when it has one.
template <class T>
void showError(const TResult<T>& result, void* owner = nullptr) {
  if (result.error) showMessage(*result.error, owner);
}

// Asks every question through the installed prompt, owned by `owner`.
class TPromptQuestions : public IQuestions {
 public:
  explicit TPromptQuestions(void* owner = nullptr) : owner_(owner) {}
  MsgAnswer ask(const TMessage& question) override { return showMessage(question, owner_); }

 private:
  void* owner_;
};

}  // namespace ryx

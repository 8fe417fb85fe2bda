/*
 * Picks the save question's caption from which of the file and the project changed. When neither
 * changed it asks nothing, and the caller shows the yes/no/cancel message.
 */
#include "core/document/close_question.h"

namespace ryx {

TCloseQuestion closeQuestion(bool fileChanged, bool projectChanged) {
  const char* caption = fileChanged && projectChanged ? "文件和项目已经是改变!"
                        : fileChanged                  ? "文件已经是改变!"
                        : projectChanged               ? "项目已经是改变!"
                                                       : nullptr;
  if (!caption) return {};
  return {true, {"你是否要保存?", caption, MsgIcon::Question, MsgButtons::YesNoCancel}};
}

}  // namespace ryx

#include "core/document/close_question.h"

namespace ryx {

TCloseQuestion closeQuestion(bool fileChanged, bool projectChanged) {
  const char* text = "你是否要保存?";
  if (fileChanged && projectChanged) return {true, text, "文件和项目已经是改变!"};
  if (fileChanged) return {true, text, "文件已经是改变!"};
  if (projectChanged) return {true, text, "项目已经是改变!"};
  return {};
}

}  // namespace ryx

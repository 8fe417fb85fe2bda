/*
 * Checks closeQuestion for each pairing of a changed file and a changed project. When nothing
 * changed it must not ask and leaves caption and text empty. Otherwise the caption names what
 * changed and a yes/no/cancel save prompt follows.
 */
#include <gtest/gtest.h>

#include "core/document/close_question.h"

namespace ryx {
namespace {

TEST(CloseQuestion, CaptionNamesWhatChanged) {
  struct Case { bool file, project, ask; const char* caption; };
  const Case cases[] = {
      {false, false, false, ""},
      {true, false, true, "文件已经是改变!"},
      {false, true, true, "项目已经是改变!"},
      {true, true, true, "文件和项目已经是改变!"},
  };
  for (const Case& c : cases) {
    TCloseQuestion q = closeQuestion(c.file, c.project);
    EXPECT_EQ(q.ask, c.ask) << c.caption;
    EXPECT_EQ(q.question.caption, c.caption);
    EXPECT_EQ(q.question.text, c.ask ? "你是否要保存?" : "");
    if (c.ask) EXPECT_EQ(q.question.buttons, MsgButtons::YesNoCancel);
  }
}

}  // namespace
}  // namespace ryx

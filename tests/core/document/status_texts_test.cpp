/*
 * Checks the status-bar and title texts, including where they go blank.
 */
#include <gtest/gtest.h>

#include "core/document/status_texts.h"

namespace ryx {
namespace {

TEST(StatusTexts, Fields) {
  EXPECT_EQ(sizeText(0), "0 字节");
  EXPECT_EQ(sizeText(1234), "1234 字节");
  EXPECT_EQ(sizeText(3000000000u), "3000000000 字节");
  EXPECT_EQ(offsetText(0x401000), "00401000");
  // 0xFFFFFFFF is the one offset shown as empty; the value below it still prints.
  EXPECT_EQ(offsetText(0xFFFFFFFFu), "");
  EXPECT_EQ(offsetText(0xFFFFFFFEu), "FFFFFFFE");
  EXPECT_EQ(valueText(0x10, false), "0x00000010 = 16");
  // Hex and signed decimal, so 0xFFFFFFFF reads -1; the true flag blanks it.
  EXPECT_EQ(valueText(0xFFFFFFFFu, false), "0xFFFFFFFF = -1");
  EXPECT_EQ(valueText(5, true), "");
}

TEST(StatusTexts, FrameTitle) {
  // With no file name the title keeps a trailing space and has no bracketed path.
  EXPECT_EQ(frameTitle(""), "RYX-Dasm - 32/16-bit disassembler v2.35 ALPHA ");
  EXPECT_EQ(frameTitle("C:\\a b\\x.exe"), "RYX-Dasm - 32/16-bit disassembler v2.35 ALPHA - [C:\\a b\\x.exe]");
}

TEST(StatusTexts, Utf8PrefixKeepsWholeCharacters) {
  EXPECT_EQ(utf8Prefix("abc", 5), "abc");
  EXPECT_EQ(utf8Prefix("abc", 2), "ab");
  EXPECT_EQ(utf8Prefix("a字节", 4), "a字");   // 1 + 3 bytes
  EXPECT_EQ(utf8Prefix("a字节", 3), "a");     // would split 字
  EXPECT_EQ(utf8Prefix("字", 0), "");
}

}  // namespace
}  // namespace ryx

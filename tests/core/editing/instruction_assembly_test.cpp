// Retyped instructions: the address they are assembled at, and which
// answers of the library reach the file.
#include <gtest/gtest.h>

#include "../listing/listing_fixture.h"
#include "core/editing/instruction_assembly.h"

namespace ryx::test {
namespace {

// A PE shown with memory addresses maps the line's file offset to its address: offset 0x410 in the
// standard image becomes 0x401010.
TEST(InstructionAssemblyTest, AddressOfTheLine) {
  ListingImage pe(standardImage());
  // 64 bytes of 0x90, with no PE header.
  ListingImage raw(std::string(64, '\x90'));
  EXPECT_EQ(assemblyAddress(pe.info, 0x410, true), 0x401010u) << "PE shown with memory addresses";
  EXPECT_EQ(assemblyAddress(pe.info, 0x410, false), 0x410u) << "PE shown with file offsets";
  EXPECT_EQ(assemblyAddress(raw.info, 0x10, true), 0x10u) << "not a PE file: always the offset";
}

TEST(InstructionAssemblyTest, WhatTheLengthLeadsTo) {
  struct {
    const char* name;
    uint32_t offset, length, fileSize;
    AssemblyOutcome outcome;
    const char* caption;
  } cases[] = {
      {"fits", 10, 5, 100, AssemblyOutcome::Write, ""},
      {"ends at the file's end", 95, 5, 100, AssemblyOutcome::Write, ""},
      {"not understood", 10, 0, 100, AssemblyOutcome::Unknown, "未知的命令"},
      {"past the file's end", 96, 5, 100, AssemblyOutcome::TooLong, "结束的文件已经是到达"},
      {"the whole buffer", 0, 64, 100, AssemblyOutcome::Write, ""},
      {"more than the buffer holds", 0, 65, 1000, AssemblyOutcome::Overflow, "TAsmEditDlg::CanClose() : opcode error"},
      {"a huge length does not wrap", 10, 0xFFFFFFF8u, 100, AssemblyOutcome::Overflow,
       "TAsmEditDlg::CanClose() : opcode error"},
  };
  for (const auto& c : cases) {
    // The bytes must fit both the file and a 64-byte buffer: 95 + 5 = 100 ends at the file size
    // and is written, 96 + 5 = 101 is too long, 65 bytes overflow, and a length of 0 means the
    // text was not understood. 10 + 0xFFFFFFF8 would wrap to 2 in 32 bits, yet the expected
    // outcome is an overflow.
    const TAssemblyCheck check = checkAssembled(c.offset, c.length, c.fileSize);
    EXPECT_EQ(check.outcome, c.outcome) << c.name;
    EXPECT_EQ(check.message.caption, c.caption) << c.name;
  }
  // Besides the caption, the too-long and unknown outcomes carry their own text, and the unknown
  // one also an information icon.
  EXPECT_EQ(checkAssembled(96, 5, 100).message.text, "命令是太长!");
  EXPECT_EQ(checkAssembled(0, 0, 100).message.text, "请输入另外的一项或单击取消!");
  EXPECT_EQ(checkAssembled(0, 0, 100).message.icon, MsgIcon::Information);
}

}  // namespace
}  // namespace ryx::test

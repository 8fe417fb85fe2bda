// ryx disasm: the output contract (offset, length, marker-free plain text)
// and the refusals.
#include <gtest/gtest.h>

#include "../pe_builder.h"
#include "../temp_dir.h"
#include "run_command.h"

namespace ryx {
namespace {

using Result = test::RyxResult;

// Runs ryx disasm with the given arguments and returns its exit code and captured output.
Result ryxDisasm(const std::string& args) { return test::runRyx("disasm " + args); }

// push bp / mov bp,sp / mov ax,1234 / ret in 16-bit code.
const std::string kCode("\x55\x8B\xEC\xB8\x34\x12\xC3", 7);

// A file without a PE header is decoded as 16-bit code from offset 0, one line per instruction:
// offset, length, then mnemonic and operands.
TEST(CliDisasmTest, SweepsRawFilesAs16BitCode) {
  test::TempDir dir;
  std::string file = dir.write("code.bin", kCode);
  Result r = ryxDisasm(file);
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "00000000  1  push  bp\n"
            "00000001  2  mov   bp,sp\n"
            "00000003  3  mov   ax,d1234\n"
            "00000006  1  ret   \n");
}

TEST(CliDisasmTest, RangeAndBits) {
  test::TempDir dir;
  // The extra D6 makes the file 8 bytes long. In 32-bit code the B8 at 3 takes a four-byte
  // immediate, 34 12 C3 D6, so that line is 5 bytes long.
  std::string file = dir.write("code.bin", kCode + std::string("\xD6", 1));
  struct {
    const char* args;
    const char* out;
  } cases[] = {
      {"--from 0x3 --count 1", "00000003  3  mov   ax,d1234\n"},
      {"--from 1 --to 3", "00000001  2  mov   bp,sp\n"},
      {"--from 0X7", "00000007  1  db    D6\n"},
      {"--count 0", ""},
      {"--bits 32 --from 3", "00000003  5  mov   eax,D6C31234\n"},
  };
  for (const auto& c : cases) {
    Result r = ryxDisasm(file + " " + c.args);
    EXPECT_EQ(r.exitCode, 0) << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
}

// Without the D6 only 4 bytes remain from offset 3, one short of the 32-bit mov, so they come out
// as db.
TEST(CliDisasmTest, InstructionPastTheEndShowsItsBytes) {
  test::TempDir dir;
  Result r = ryxDisasm(dir.write("code.bin", kCode) + " --bits 32 --from 3");
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "00000003  4  db    B8,34,12,C3\n");
}

TEST(CliDisasmTest, StartsAtThePeEntryPoint) {
  test::PeBuilder b = test::standardImage();
  b.u8(0x410, 0x55).u8(0x411, 0xC3);
  test::TempDir dir;
  std::string file = dir.write("app.exe", std::string(b.bytes.begin(), b.bytes.end()));
  // The standard image's entry point lies at file offset 0x410; without --from the sweep starts
  // there, in 32-bit code.
  Result r = ryxDisasm(file + " --count 2");
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "00000410  1  push  ebp\n00000411  1  ret   \n");
}

TEST(CliDisasmTest, RefusesBadOptionsAndRanges) {
  test::TempDir dir;
  std::string file = dir.write("code.bin", kCode);
  // The file is 7 bytes, so --from 7 and --to 8 lie past it; an empty range, --to together with
  // --count, malformed or negative numbers, a count beyond 32 bits and unknown options are refused
  // too.
  const std::string refused[] = {
      "",  // no file
      file + " " + file,
      dir.file("missing.bin"),
      file + " --bits 8",
      file + " --from 7",  // the file has 7 bytes
      file + " --to 8",
      file + " --from 3 --to 3",
      file + " --to 4 --count 1",
      file + " --from 0x",
      file + " --from 12abc",
      file + " --from -1",
      file + " --count 0x100000000",
      file + " --frm 1",
      file + " --from",
  };
  for (const std::string& args : refused) {
    Result r = ryxDisasm(args);
    EXPECT_EQ(r.exitCode, 1) << args;
    // A refusal prints nothing to the captured output.
    EXPECT_EQ(r.out, "") << args;
  }
}

}  // namespace
}  // namespace ryx

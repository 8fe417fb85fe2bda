// ryx patch: the bytes land at the offset in OUT, FILE stays as it was, and
// refusals write nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "../temp_dir.h"
#include "run_command.h"

namespace ryx {
namespace {

using test::TempDir;

TEST(CliPatch, WritesThePatchedFileToOut) {
  TempDir dir;
  std::string original(32, '\x90');
  std::string in = dir.write("prog.bin", original), out = dir.file("patched.bin");
  test::CommandResult r = test::runRyx("patch " + in + " --at 0x10 --hex 'B8 01 00 00 00' --out " + out);
  ASSERT_EQ(r.exitCode, 0);
  std::string expected = original;
  expected.replace(0x10, 5, "\xB8\x01\x00\x00\x00", 5);
  EXPECT_EQ(TempDir::read(out), expected);
  EXPECT_EQ(TempDir::read(in), original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("patched.bak")));
  // The decoder reads the new instruction from the written file.
  test::CommandResult d = test::runRyx("disasm " + out + " --bits 32 --from 16 --count 1");
  EXPECT_EQ(d.out, "00000010  5  mov   eax,00000001\n");
  // The last byte of the file may change; one past it may not.
  EXPECT_EQ(test::runRyx("patch " + in + " --at 31 --hex c3 --out " + out).exitCode, 0);
  EXPECT_EQ(TempDir::read(out).back(), '\xC3');
}

TEST(CliPatch, RefusalsPrintTheMessageAndWriteNothing) {
  TempDir dir;
  std::string in = dir.write("prog.bin", std::string(32, '\0')), out = dir.file("out.bin");
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"--at 31 --hex '00 00' --out " + out, "ryx patch: 警告! Invalid ChangeMemory() call\n"},
      {"--at 0x100 --hex 00 --out " + out, "ryx patch: 警告! Invalid ChangeMemory() call\n"},
      {"--at 0 --hex 'B8 0' --out " + out, "ryx patch: --hex takes hex digit pairs\n"},
      {"--at 0 --hex 00 --out " + in, "ryx patch: OUT must not be FILE\n"},
      {"--at 0 --hex 00", "ryx patch: --at, --hex and --out are needed\n"},
      {"--at x --hex 00 --out " + out, "ryx patch: bad number (hex with 0x, or decimal)\n"},
  };
  for (const auto& c : cases) {
    test::CommandResult r = test::runRyx("patch " + in + " " + c.args, true);
    EXPECT_EQ(r.exitCode, 1) << c.args;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.message) << c.args;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.args;
  }
  EXPECT_EQ(TempDir::read(in), std::string(32, '\0'));
}

}  // namespace
}  // namespace ryx

// ryx asm: the bytes as hex pairs on stdout and exit 0, or the reason on
// stderr and exit 1.
#include <gtest/gtest.h>

#include "run_command.h"

namespace ryx {
namespace {

struct AsmCase {
  const char* args;
  int exitCode;
  const char* out;  // stdout, or for a failure stderr
};

class CliAsmTest : public ::testing::TestWithParam<AsmCase> {};

TEST_P(CliAsmTest, PrintsBytesOrReason) {
  const AsmCase& c = GetParam();
  test::RyxResult r = test::runRyx(std::string("asm ") + c.args, c.exitCode != 0);
  EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.out) << c.args;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliAsmTest,
    ::testing::Values(AsmCase{"'mov eax,dword ptr [esp+00000004]'", 0, "8B 44 24 04\n"},
                      AsmCase{"'jz 00401010' --at 0x401000", 0, "74 0E\n"},
                      AsmCase{"'mov ax,word ptr [bx+si+0004]' --bits 16", 0, "8B 40 04\n"},
                      AsmCase{"'inc ax' --bits 16", 0, "40\n"},
                      AsmCase{"'frob eax'", 1, "ryx asm: unknown instruction 'frob'\n"},
                      AsmCase{"'inc [eax]'", 1,
                              "ryx asm: operand size not given: write byte, word, dword ... ptr before the memory "
                              "operand\n"},
                      AsmCase{"", 1, "ryx asm: no instruction text\n"},
                      AsmCase{"nop --bits 64", 1, "ryx asm: --bits takes 16 or 32\n"}));

}  // namespace
}  // namespace ryx

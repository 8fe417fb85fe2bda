// ryx info: the output contract.
#include <gtest/gtest.h>

#include <filesystem>

#include "../temp_dir.h"
#include "run_command.h"

namespace ryx {
namespace {

using Result = test::RyxResult;

// Returns both the exit code and stdout, so each test can check both.
Result ryx(const std::string& args) { return test::runRyx(args); }

TEST(CliInfoTest, PrintsTheModelInOrder) {
  test::TempDir dir;
  // A DOS program: 2 header paragraphs, entry at cs:ip 0:0x10.
  std::string dos(0x80, '\0');
  // Sets the "MZ" signature, a header size of 2 paragraphs at byte 8 (32 bytes), and IP 0x10 at
  // byte 0x14. The expected entryOffset, 0x30, is 32 + 0x10, and 0x30 + 0xFFFFFFE0 wraps to the
  // expected entryAddress, 0x10.
  dos[0] = 'M', dos[1] = 'Z', dos[8] = 2, dos[0x14] = 0x10;
  Result r = ryx("info " + dir.write("dos.com", dos));
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "fileName: dos.com\n"
            "fileSize: 128\n"
            "isMZ: 1\n"
            "isPE: 0\n"
            "dosHeaderSize: 32\n"
            "peOffset: 0x00000000\n"
            "imageBase: 0xFFFFFFE0\n"
            "entryOffset: 0x00000030\n"
            "entryAddress: 0x00000010\n"
            "minRawPointer: 0xFFFFFFFF\n"
            "minVirtualAddress: 0xFFFFFFFF\n"
            "imageEnd: 0x00000000\n"
            "sectionCount: 0\n"
            "tlsCallbackCount: 0\n"
            "hasImports: 0\n"
            "hasExports: 0\n"
            "hasRelocations: 0\n"
            "hasResourceMenus: 0\n"
            "hasResourceStrings: 0\n");
}

// Uses the MinGW-built fixture with two TLS callbacks; only the start of each line is checked,
// since the sizes and offsets depend on the build.
TEST(CliInfoTest, SectionAndCallbackLines) {
  std::string exe = std::string(RYX_BINARY_DIR) + "/fixtures/tls_callbacks.exe";
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "fixtures not built (no MinGW)";
  Result r = ryx("info " + exe);
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("\nsection 0: .text virtualAddress=0x00001000 virtualSize=0x"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\ntlsCallbackCount: 2\ntlsCallback 0: offset=0x"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" slot=0x"), std::string::npos);
}

// A missing file, no argument, an extra argument, an unknown command and an empty command line
// must each exit 1 with empty stdout.
TEST(CliInfoTest, BadUseFailsWithExitCode1) {
  test::TempDir dir;
  for (const std::string& args : {std::string("info ") + dir.file("missing.exe"), std::string("info"),
                                  std::string("info a b"), std::string("nosuchcommand"), std::string()}) {
    Result r = ryx(args);
    EXPECT_EQ(r.exitCode, 1) << args;
    EXPECT_EQ(r.out, "") << args;
  }
}

}  // namespace
}  // namespace ryx

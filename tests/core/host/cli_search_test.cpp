// ryx search: the hits of a dialog search over a small file, --all to the
// end, the wrap offer taken once, and the messages of refused phrases.
#include <gtest/gtest.h>

#include "../temp_dir.h"
#include "run_command.h"

namespace ryx {
namespace {

using test::TempDir;

// "Hi" at 0 and at 8, "hi" at 4 and the word 0x0201 ending the file.
const std::string kBytes("Hi\0\0hi\0\0Hi\0\0\x01\x02", 14);

TEST(CliSearch, PrintsTheHits) {
  TempDir dir;
  const std::string file = dir.write("bytes.bin", kBytes);
  const struct {
    const char* args;
    const char* out;
  } cases[] = {
      {"--type ascii hi", "00000004\n"},
      {"--type ascii hi --all", "00000004\n00000008\n"},
      {"--type ascii hi --case --all", "00000004\n"},
      // OFF itself is not tested; the first byte is reached by wrapping.
      {"--type ascii Hi --case --from 8", "00000000\n"},
      {"--type ascii Hi --case --from 0 --all", "00000008\n"},
      {"--type ascii hi --back --from 8 --all", "00000004\n00000000\n"},
      {"--type bytes 0102 --back", "0000000C\n"},  // from 0 backward: wraps to the last word
      {"--type hex 0201 --from 0x3", "0000000C\n"},
      {"--type dec 0513", "0000000C\n"},
      {"--type unicode I --all", "00000001\n00000005\n00000009\n"},
      {"--type dec Hi", "00000004\n"},  // two strangers: a text
      // wrapped once to the end, then down to the start without a second offer
      {"--type bytes 01 --back --from 11 --all", "0000000C\n"},
  };
  for (const auto& c : cases) {
    test::CommandResult r = test::runRyx(std::string("search ") + file + " " + c.args);
    EXPECT_EQ(r.exitCode, 0) << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
}

TEST(CliSearch, RefusalsAndMisses) {
  TempDir dir;
  const std::string file = dir.write("bytes.bin", kBytes);
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--type ascii nothere", "ryx search: 没有查找到它!\n"},
      {"--type hex 12g4", "ryx search: 你必须输入hex 的值!\n(最大. 32-位 在8-位跨距 比如. 006a12)\n"},
      {"--type bytes 123", "ryx search: 你必须输入字节列表!\n(i.e. 010203A405E607)\n"},
      {"--type ascii ''", "ryx search: 你必须输入字串!\n(比如. LFS 规则)\n"},
      {"--type bytes 000102030405060708090A0B0C0D0E", "ryx search: 搜索项目文件时间太长!!\n"},
  };
  for (const auto& c : cases) {
    test::CommandResult r = test::runRyx(std::string("search ") + file + " " + c.args, true);
    EXPECT_EQ(r.exitCode, 1) << c.args;
    EXPECT_EQ(r.out, c.message) << c.args;
  }
  // An option left without its value at the end says so.
  for (const char* args : {"MZ --type", "MZ --from", "--case MZ --type"}) {
    const test::CommandResult r = test::runRyx("search " + file + " " + args, true);
    EXPECT_EQ(r.exitCode, 1) << args;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "ryx search: option without a value") << args;
  }
  EXPECT_EQ(test::runRyx("search " + file + " --type text hi").exitCode, 1);
  EXPECT_EQ(test::runRyx("search " + file).exitCode, 1);
  EXPECT_EQ(test::runRyx("search " + file + " hi --from 14").exitCode, 1);
  EXPECT_EQ(test::runRyx("search " + dir.file("missing.bin") + " --type ascii hi").exitCode, 1);
}

// Agrees with a plain scan of a real file: every "MZ" in a Wine DLL.
TEST(CliSearch, AllFindsWhatAPlainScanFinds) {
  const std::string path = "/usr/lib/i386-linux-gnu/wine/i386-windows/notepad.exe";
  const std::string bytes = TempDir::read(path);
  if (bytes.empty()) GTEST_SKIP() << "no Wine";
  std::string expected;
  for (size_t p = bytes.find("PE", 1); p != std::string::npos; p = bytes.find("PE", p + 1)) {
    char line[16];
    std::snprintf(line, sizeof line, "%08X\n", unsigned(p));
    expected += line;
  }
  EXPECT_EQ(test::runRyx("search " + path + " --type ascii PE --case --all").out, expected);
}

}  // namespace
}  // namespace ryx

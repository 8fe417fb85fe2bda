// Saves that fail half-way through writing: the file size limit of the
// process stands in for a full disk, so the writes really fail.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "../pe_builder.h"
#include "../temp_dir.h"
#include "core/saving/enlarged_layout.h"
#include "core/saving/file_save.h"

namespace ryx {
namespace {

using test::TempDir;

// Limits the size of files this process writes for its lifetime.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit small = old_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit old_{};
  void (*previousHandler_)(int);
};

TEST(FileSaveFailure, AWriteThatRunsOutOfRoomLeavesTheFileAndItsBackupAlone) {
  for (bool backup : {true, false}) {
    TempDir dir;
    std::string path = dir.write("prog.exe", "original");
    dir.write("prog.bak", "older backup");
    std::vector<uint8_t> big(0x4000, 0x90);
    TSaveResult r;
    {
      FileSizeLimit limit(0x1000);
      r = writePlan(path, wholeImagePlan(uint32_t(big.size())), big.data(), big.size(), backup);
    }
    ASSERT_EQ(r.error, SaveError::Write) << backup;
    EXPECT_EQ(r.position, 0u);
    EXPECT_EQ(r.length, 0x4000u);
    EXPECT_EQ(TempDir::read(path), "original");
    EXPECT_EQ(TempDir::read(dir.file("prog.bak")), "older backup");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"prog.bak", "prog.exe"}));
  }
}

TEST(FileSaveFailure, TheEnlargedSaveNamesThePieceThatFailed) {
  test::PeBuilder b(0xA00);
  b.pe(0x80, 0x400000, 0x1000, 2);
  b.u32(0x80 + 0x3C, 0x200);
  b.section(0, ".text", 0x1000, 0x1000, 0x400, 0x200);
  b.section(1, ".data", 0x2000, 0x300, 0x600, 0x400);
  TEnlargedLayout layout = enlargedLayout(b.bytes.data(), uint32_t(b.bytes.size()), true);
  ASSERT_FALSE(layout.refused);
  TempDir dir;
  std::string path = dir.write("prog.exe", "original");
  TSaveResult r;
  {
    FileSizeLimit limit(0x1000);
    r = writePlan(path, layout.plan, b.bytes.data(), b.bytes.size(), true);
  }
  ASSERT_EQ(r.error, SaveError::Write);
  // The zero bytes behind .text's 0x200 bytes cross the limit.
  EXPECT_EQ(saveEnlargedMessage(r, path).text, "不能进入该文件写入该缓冲区(filepos=00000600, bytestowrite=00000E00)");
  EXPECT_EQ(TempDir::read(path), "original");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"prog.exe"}));
}

TEST(FileSaveFailure, TheSavedFileKeepsItsAccessRights) {
  TempDir dir;
  std::string path = dir.write("tool", "old");
  std::filesystem::permissions(path, std::filesystem::perms(0755));
  std::string bytes = "new";
  ASSERT_TRUE(writePlan(path, wholeImagePlan(3), reinterpret_cast<const uint8_t*>(bytes.data()), 3, true).ok());
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0755));
}

}  // namespace
}  // namespace ryx

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/image/file_loader.h"
#include "../temp_dir.h"

namespace ryx {
namespace {

using test::TempDir;

TEST(FileLoaderTest, ReadsWholeFilesWithSixteenZeroBytesBehind) {
  TempDir dir;
  for (const std::string& bytes : {std::string(), std::string("\x90", 1), std::string("MZ\x00\x01\xFF", 5)}) {
    TLoadedFile f = readFileIntoBlock(dir.write("f.bin", bytes));
    ASSERT_EQ(f.error, LoadError::None);
    ASSERT_NE(f.block, nullptr);
    EXPECT_EQ(f.size, bytes.size());
    EXPECT_EQ(f.block->fileSize(), bytes.size());
    TBlockLock lock(f.block.get());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(lock.bytes()), bytes.size()), bytes);
    for (uint32_t i = 0; i < TFileBlock::kPadding; ++i) EXPECT_EQ(lock.bytes()[bytes.size() + i], 0);
  }
}

// Large files are read in parts by several threads: every byte must land at
// its offset, also across the parts' seams and in an unaligned tail.
TEST(FileLoaderTest, LargeFilesArriveWhole) {
  TempDir dir;
  for (size_t size : {size_t(16) << 20, (size_t(25) << 20) + 7}) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& c : bytes) c = char((state = state * 1103515245u + 12345u) >> 24);
    TLoadedFile f = readFileIntoBlock(dir.write("large.bin", bytes));
    ASSERT_EQ(f.error, LoadError::None);
    ASSERT_EQ(f.size, size);
    TBlockLock lock(f.block.get());
    EXPECT_EQ(std::memcmp(bytes.data(), lock.bytes(), size), 0) << size;
    for (uint32_t i = 0; i < TFileBlock::kPadding; ++i) EXPECT_EQ(lock.bytes()[size + i], 0);
  }
}

TEST(FileLoaderTest, FailuresCarryTheirCodeAndMessage) {
  TempDir dir;
  TLoadedFile missing = readFileIntoBlock(dir.file("missing.exe"));
  EXPECT_EQ(missing.error, LoadError::Open);
  EXPECT_EQ(missing.block, nullptr);

  const TMessage open = loadErrorText(LoadError::Open, "C:\\x\\missing.exe");
  EXPECT_EQ(open.text, "C:\\x\\missing.exe");
  EXPECT_EQ(open.caption, "文件错误: 不能打开文件:");
  EXPECT_EQ(open.icon, MsgIcon::Exclamation);
  EXPECT_EQ(open.buttons, MsgButtons::Ok);
  EXPECT_EQ(loadErrorText(LoadError::Allocate, "C:\\x\\big.bin").text, "不能定位内存!");
  EXPECT_EQ(loadErrorText(LoadError::Allocate, "").caption, "内存错误");
  EXPECT_TRUE(loadErrorText(LoadError::None, "C:\\x\\fine.bin").text.empty());
  EXPECT_EQ(loadErrorText(LoadError::Size, "").caption, "文件错误");
  EXPECT_EQ(loadErrorText(LoadError::Read, "").text, "不能载入文件进入内存!");
  EXPECT_EQ(loadErrorText(LoadError::Lock, "").text, "不能锁定内存!");
}

#ifndef _WIN32  // pipes, devices and /proc are the POSIX host's
// Only regular files load; a directory, a pipe or a file longer than its
// stated size fails at once with a clear code.
TEST(FileLoaderTest, OnlyRegularFilesLoad) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("folder"));
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    LoadError error;
    int errorNumber;  // what errno says after an open failure
  };
  const Case cases[] = {
      {dir.file("folder"), LoadError::Open, EISDIR},
      {dir.file("pipe"), LoadError::Open, EINVAL},
      {"/dev/null", LoadError::Open, EINVAL},
      {"/proc/self/status", LoadError::Read, 0},  // stated as 0 bytes long
  };
  for (const Case& c : cases) {
    errno = 0;
    TLoadedFile f = readFileIntoBlock(c.path);
    EXPECT_EQ(f.error, c.error) << c.path;
    EXPECT_EQ(f.block, nullptr) << c.path;
    if (c.errorNumber) {
      EXPECT_EQ(errno, c.errorNumber) << c.path;
    }
  }
}
#endif

TEST(FileBlockTest, RefusesSizesThatDoNotFitAndCountsLocks) {
  EXPECT_EQ(TFileBlock::allocate(0xFFFFFFFFull - 15), nullptr);
  EXPECT_EQ(TFileBlock::allocate(0xFFFFFFFFull), nullptr);
  EXPECT_EQ(TFileBlock::allocate(1ull << 33), nullptr);
  auto block = TFileBlock::allocate(4);
  ASSERT_NE(block, nullptr);
  {
    TBlockLock a(block.get());
    TBlockLock b(block.get());
    EXPECT_EQ(block->lockCount(), 2u);
  }
  EXPECT_EQ(block->lockCount(), 0u);
  block->unlock();  // an unbalanced unlock never wraps the count
  EXPECT_EQ(block->lockCount(), 0u);
}

}  // namespace
}  // namespace ryx

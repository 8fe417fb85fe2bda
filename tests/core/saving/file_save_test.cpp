/*
 * Tests writing a save plan to disk with an optional backup. writePlan writes the plan's pieces of
 * an image to a path; when asked, it first keeps the previous file under backupName's name. It
 * reports a TSaveResult whose error names the step that failed. saveFileMessage,
 * saveEnlargedMessage and backupQuestion turn that result into message text, caption and icon.
 * Each test works in its own TempDir and afterwards checks which names the folder holds, so a save
 * that leaves stray files shows up as a failure.
 */
#include "core/saving/file_save.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../temp_dir.h"

namespace ryx {
namespace {

using test::TempDir;

// Saves all of bytes as one plan that covers the whole image.
TSaveResult save(const std::string& path, const std::string& bytes, bool backup) {
  const uint8_t* image = reinterpret_cast<const uint8_t*>(bytes.data());
  return writePlan(path, wholeImagePlan(uint32_t(bytes.size())), image, bytes.size(), backup);
}

TEST(BackupName, ReplacesTheExtensionOfTheFileOnly) {
  const struct {
    const char* file;
    const char* backup;
  } cases[] = {
      {"C:\\work\\prog.exe", "C:\\work\\prog.bak"},
      {"C:\\work.v2\\prog", "C:\\work.v2\\prog.bak"},
      {"C:\\work\\prog", "C:\\work\\prog.bak"},
      {"C:\\work\\prog.tar.gz", "C:\\work\\prog.tar.bak"},
      {"/home/me/build.d/prog", "/home/me/build.d/prog.bak"},
      {"/home/me/prog.dll", "/home/me/prog.bak"},
      {"prog", "prog.bak"},
      {"prog.", "prog.bak"},
  };
  // Only the last dot of the last path part counts: dots in folder names are kept, "prog.tar.gz"
  // loses just ".gz", and a trailing dot is replaced like any other extension.
  for (const auto& c : cases) EXPECT_EQ(backupName(c.file), c.backup) << c.file;
}

TEST(FileSave, BackupsKeepThePreviousContentUnderTheBackupName) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("build.d"));
  const struct {
    const char* name;
    const char* backup;
  } cases[] = {{"prog.exe", "prog.bak"}, {"build.d/prog", "build.d/prog.bak"}};
  for (const auto& c : cases) {
    std::string path = dir.write(c.name, "first");
    ASSERT_TRUE(save(path, "second", true).ok()) << c.name;
    EXPECT_EQ(TempDir::read(path), "second") << c.name;
    EXPECT_EQ(TempDir::read(dir.file(c.backup)), "first") << c.name;
    ASSERT_TRUE(save(path, "third", true).ok()) << c.name;  // the second save replaces the backup
    EXPECT_EQ(TempDir::read(path), "third") << c.name;
    EXPECT_EQ(TempDir::read(dir.file(c.backup)), "second") << c.name;
  }
  // Only the file and its one backup remain, with no temporary names left behind.
  EXPECT_EQ(dir.names("build.d"), (std::vector<std::string>{"prog", "prog.bak"}));
}

TEST(FileSave, WithoutBackupsOrPreviousFileOnlyTheFileIsWritten) {
  TempDir dir;
  std::string path = dir.write("prog.exe", "old content, longer than the new");
  // The shorter new content replaces the old one entirely, with none of the longer old bytes left
  // at its end.
  ASSERT_TRUE(save(path, "new", false).ok());
  EXPECT_EQ(TempDir::read(path), "new");
  std::string fresh = dir.file("fresh.exe");
  ASSERT_TRUE(save(fresh, std::string("\0\1\2", 3), true).ok());  // nothing to back up
  EXPECT_EQ(TempDir::read(fresh), std::string("\0\1\2", 3));
  // No backup file is made for a path that did not exist before the save.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"fresh.exe", "prog.exe"}));
}

TEST(FileSave, AMissingFolderIsACreateFailureNamingTheFile) {
  TempDir dir;
  std::string path = dir.file("no-such-folder/prog.exe");
  TSaveResult r = save(path, "bytes", true);
  EXPECT_EQ(r.error, SaveError::Create);
  // For a create failure, the message text is the path itself.
  TSaveMessage m = saveFileMessage(r, path);
  EXPECT_EQ(m.text, path);
  EXPECT_EQ(m.caption, "文件错误: 不能打开文件:");
  EXPECT_EQ(m.icon, MsgIcon::Exclamation);
}

TEST(FileSave, AFailedBackupLeavesEverythingAsItWas) {
  TempDir dir;
  std::string path = dir.write("prog.exe", "original");
  // A folder with a file in it holds the backup's name: the file cannot take it.
  std::filesystem::create_directories(dir.file("prog.bak"));
  dir.write("prog.bak/keep", "x");
  // The backup step fails before the target is touched, so the original content stays.
  TSaveResult r = save(path, "changed", true);
  ASSERT_EQ(r.error, SaveError::Backup);
  EXPECT_EQ(r.backupName, dir.file("prog.bak"));
  EXPECT_EQ(TempDir::read(path), "original");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"prog.bak", "prog.exe"}));
  TSaveMessage q = backupQuestion(r);
  EXPECT_NE(q.text.find(dir.file("prog.bak")), std::string::npos);
  EXPECT_EQ(q.icon, MsgIcon::Question);
  // Saving without a backup then works.
  ASSERT_TRUE(save(path, "changed", false).ok());
  EXPECT_EQ(TempDir::read(path), "changed");
}

TEST(FileSave, ATargetThatCannotBeReplacedStaysAsItWas) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("prog.exe"));
  dir.write("prog.exe/inside", "x");
  dir.write("prog.bak", "old backup");
  // The target is a non-empty folder, so replacing it fails. With no backup asked for, the
  // existing prog.bak stays as it was.
  TSaveResult r = save(dir.file("prog.exe"), "bytes", false);
  EXPECT_EQ(r.error, SaveError::Replace);
  EXPECT_EQ(TempDir::read(dir.file("prog.exe/inside")), "x");
  EXPECT_EQ(TempDir::read(dir.file("prog.bak")), "old backup");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"prog.bak", "prog.exe"}));
}

TEST(FileSave, MessagesOfTheTwoSaves) {
  TSaveResult write{SaveError::Write, 0x1400, 0xE00, {}};
  EXPECT_EQ(saveFileMessage(write, "x").text, "不能写入该缓冲区进入该文件");
  EXPECT_EQ(saveFileMessage(write, "x").caption, "文件错误");
  // The enlarged save's write message gives the file position and byte count as eight hex digits,
  // here 0x1400 and 0xE00.
  EXPECT_EQ(saveEnlargedMessage(write, "x").text, "不能进入该文件写入该缓冲区(filepos=00001400, bytestowrite=00000E00)");
  TSaveResult create{SaveError::Create, 0, 0, {}};
  EXPECT_EQ(saveEnlargedMessage(create, "C:\\a.exe").text, "C:\\a.exe");
}

}  // namespace
}  // namespace ryx

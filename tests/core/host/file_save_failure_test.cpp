// Saves that fail half-way through writing: the file size limit of the
// process stands in for a full disk, so the writes really fail.
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "../pe_builder.h"
#include "../temp_dir.h"
#include "core/saving/enlarged_layout.h"
#include "core/project/project_file.h"
#include "core/saving/file_save.h"

namespace ryx {
namespace {

using test::TempDir;

// Limits the size of files this process writes for its lifetime.
class FileSizeLimit {
 public:
  // Only the soft limit (rlim_cur) is lowered and the hard limit is kept from old_, so the
  // destructor can raise it back again.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit small = old_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // The limit is restored before the old SIGXFSZ handler, so the ignored signal covers the whole
  // time the small limit is in force.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  // The limits read at construction, written back unchanged by the destructor.
  rlimit old_{};
  void (*previousHandler_)(int);
};

// For both backup settings, a 0x4000-byte whole-image save under a 0x1000 limit must fail as
// SaveError::Write, report the failing piece as position 0 with length 0x4000, and leave the
// original file and the older backup untouched.
TEST(FileSaveFailure, AWriteThatRunsOutOfRoomLeavesTheFileAndItsBackupAlone) {
  for (bool backup : {true, false}) {
    TempDir dir;
    std::string path = dir.write("prog.exe", "original");
    dir.write("prog.bak", "older backup");
    std::vector<uint8_t> big(0x4000, 0x90);
    TSaveResult r;
    {
      // The scope lifts the limit as soon as writePlan returns, so the next loop pass's dir.write
      // calls and the later reads are not cut off.
      FileSizeLimit limit(0x1000);
      r = writePlan(path, wholeImagePlan(uint32_t(big.size())), big.data(), big.size(), backup);
    }
    ASSERT_EQ(r.error, SaveError::Write) << backup;
    EXPECT_EQ(r.position, 0u);
    EXPECT_EQ(r.length, 0x4000u);
    EXPECT_EQ(TempDir::read(path), "original");
    EXPECT_EQ(TempDir::read(dir.file("prog.bak")), "older backup");
    // Exactly these two names: no temporary or partly written file is left in the directory.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"prog.bak", "prog.exe"}));
  }
}

// An enlarged save pads each section out to its virtual size. With .text holding 0x200 raw bytes
// but 0x1000 virtual ones, one piece of zero padding is large enough to cross the limit.
TEST(FileSaveFailure, TheEnlargedSaveNamesThePieceThatFailed) {
  test::PeBuilder b(0xA00);
  b.pe(0x80, 0x400000, 0x1000, 2);
  // Offset 0x3C from the PE signature is the optional header's FileAlignment (0x18 + 0x24).
  b.u32(0x80 + 0x3C, 0x200);
  b.u32(0x80 + 0x50, 0x3000);  // SizeOfImage
  b.section(0, ".text", 0x1000, 0x1000, 0x400, 0x200);
  b.section(1, ".data", 0x2000, 0x300, 0x600, 0x400);
  TImageInfo info;
  info.parse(b.bytes.data(), uint32_t(b.bytes.size()), "prog.exe");
  // The plan lists the pieces and positions that writePlan writes; a refused layout would have no
  // plan to test.
  TEnlargedLayout layout = enlargedLayout(b.bytes.data(), uint32_t(b.bytes.size()), info);
  ASSERT_FALSE(layout.refused);
  TempDir dir;
  std::string path = dir.write("prog.exe", "original");
  TSaveResult r;
  {
    // The failing piece starts at 0x600 and its 0xE00 bytes (0x1000 - 0x200) would end at 0x1400,
    // past the 0x1000 limit.
    FileSizeLimit limit(0x1000);
    r = writePlan(path, layout.plan, b.bytes.data(), b.bytes.size(), true);
  }
  ASSERT_EQ(r.error, SaveError::Write);
  // The zero bytes behind .text's 0x200 bytes cross the limit.
  EXPECT_EQ(saveEnlargedMessage(r, path).text, "不能进入该文件写入该缓冲区(filepos=00000600, bytestowrite=00000E00)");
  EXPECT_EQ(TempDir::read(path), "original");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"prog.exe"}));
}

// A project save that fails mid-write must report TProjectSaveFault::Write and leave the previous
// project file and no other file.
TEST(FileSaveFailure, AProjectSaveThatRunsOutOfRoomKeepsThePreviousProject) {
  TempDir dir;
  const std::string path = dir.write("prog.ryx", "previous project");
  TProjectContents c;
  // 200 entries with a 36-character name come to over 7200 bytes of names alone, well past the
  // 0x1000 limit.
  c.names.assign(200, {0x401000, "a name long enough to pass the limit"});
  TProjectSaveFault fault;
  {
    FileSizeLimit limit(0x1000);
    fault = saveProjectFile(path, writeProject(c), "prog.exe");
  }
  EXPECT_EQ(fault, TProjectSaveFault::Write);
  EXPECT_EQ(TempDir::read(path), "previous project");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"prog.ryx"}));
}

// Links and pipes where the save looks: a link as the target is replaced by
// the new file, never written through; a pipe or device is refused at once.
TEST(FileSaveFailure, LinksAndPipesAreNeverWrittenThrough) {
  // Each case builds something at the target name "out" and gives the expected save error and the
  // victim file's content afterwards.
  const struct {
    const char* name;
    void (*make)(const TempDir& dir);
    SaveError error;
    const char* victim;  // its content afterwards
  } cases[] = {
      {"a link to a file", [](const TempDir& d) { std::filesystem::create_symlink(d.file("victim"), d.file("out")); },
       SaveError::None, "victim"},
      {"a dangling link", [](const TempDir& d) { std::filesystem::create_symlink(d.file("gone"), d.file("out")); },
       SaveError::None, "victim"},
      {"a link to a device", [](const TempDir& d) { std::filesystem::create_symlink("/dev/null", d.file("out")); },
       SaveError::Replace, "victim"},
      {"a pipe", [](const TempDir& d) { mkfifo(d.file("out").c_str(), 0600); }, SaveError::Replace, "victim"},
      {"a link at the old temporary name",
       [](const TempDir& d) { std::filesystem::create_symlink(d.file("victim"), d.file("out.ryx-new")); },
       SaveError::None, "victim"},
  };
  // Each case gets a fresh directory with the victim file made before the link or pipe that may
  // point at it.
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("victim", "victim");
    c.make(dir);
    // Snapshot of the names before the save; a failed save must leave exactly these.
    std::vector<std::string> expected = dir.names();
    const std::string bytes = "new";
    const TSaveResult r =
        writePlan(dir.file("out"), wholeImagePlan(3), reinterpret_cast<const uint8_t*>(bytes.data()), 3, false);
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(TempDir::read(dir.file("victim")), c.victim) << c.name;
    // binary_search and upper_bound require dir.names() to come back sorted; a successful save
    // adds "out" only when it was not already listed, keeping the order.
    if (r.ok() && !std::binary_search(expected.begin(), expected.end(), "out"))
      expected.insert(std::upper_bound(expected.begin(), expected.end(), "out"), "out");
    // In the last case the link at out.ryx-new is still listed: the save neither writes through it
    // nor removes it.
    EXPECT_EQ(dir.names(), expected) << c.name;
    if (r.ok()) {
      // symlink_status does not follow links, so this checks that "out" is now a regular file
      // itself and not a link.
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.file("out")))) << c.name;
      EXPECT_EQ(TempDir::read(dir.file("out")), "new") << c.name;
    }
  }
}

// Saving with a backup replaces the file, yet the new file must keep the old one's 0755 mode.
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

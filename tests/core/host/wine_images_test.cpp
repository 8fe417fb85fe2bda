// Every real PE file of the Wine installation parses, and its image base,
// entry point and sections agree with MinGW's objdump.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/image/file_loader.h"
#include "core/image/image_info.h"
#include "run_command.h"

namespace ryx {
namespace {

namespace fs = std::filesystem;

const char* kWineDir = "/usr/lib/i386-linux-gnu/wine/i386-windows";
const char* kObjdump = "i686-w64-mingw32-objdump";

// One row of objdump's section table. The LMA column is read into a local and dropped.
struct ObjdumpSection {
  std::string name;
  uint32_t size, vma, fileOffset;
};

struct ObjdumpView {
  uint32_t imageBase = 0, entryRva = 0;
  std::vector<ObjdumpSection> sections;
};

std::string run(const std::string& command) { return test::runCommand(command).out; }

// Parses `objdump -h -p`. The ImageBase and AddressOfEntryPoint lines give hex values. A section
// line starts with its index digit and contains the "2**" alignment column.
ObjdumpView objdump(const fs::path& file) {
  ObjdumpView v;
  std::istringstream in(run(std::string(kObjdump) + " -h -p '" + file.string() + "' 2>/dev/null"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "ImageBase") words >> std::hex >> v.imageBase;
    if (first == "AddressOfEntryPoint") words >> std::hex >> v.entryRva;
    // "  3 .rdata  00002ad0  7b633000  7b633000  00033000  2**2"
    if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0])) && line.find("2**") != std::string::npos) {
      ObjdumpSection s;
      uint32_t lma;
      words >> s.name >> std::hex >> s.size >> s.vma >> lma >> s.fileOffset;
      v.sections.push_back(s);
    }
  }
  return v;
}

// objdump counts as present only if its version text contains "GNU".
bool haveObjdump() { return run(std::string(kObjdump) + " --version 2>/dev/null").find("GNU") != std::string::npos; }

TEST(WineImagesTest, AgreeWithObjdump) {
  if (!fs::is_directory(kWineDir) || !haveObjdump()) GTEST_SKIP() << "Wine's PE files or objdump missing";
  size_t files = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(kWineDir)) {
    std::string ext = e.path().extension().string();
    if (ext != ".dll" && ext != ".exe") continue;
    SCOPED_TRACE(e.path().string());
    TLoadedFile f = readFileIntoBlock(e.path().string());
    ASSERT_EQ(f.error, LoadError::None);
    TImageInfo m;
    m.parse(f.block->bytes(), f.size, e.path().filename().string());
    ObjdumpView want = objdump(e.path());
    // Every file in the directory must load and parse as PE; only then are its fields compared.
    ASSERT_EQ(m.isPE, 1u);
    EXPECT_EQ(m.imageBase, want.imageBase);
    // The entry address is compared only when objdump's entry RVA maps to a file offset.
    if (m.rvaToOffset(want.entryRva, true) != kNone) {
      EXPECT_EQ(m.entryAddress, want.imageBase + want.entryRva);
    }
    ASSERT_EQ(m.sections.size(), want.sections.size());
    for (size_t i = 0; i < m.sections.size(); ++i) {
      const TSection& s = m.sections[i];
      const ObjdumpSection& w = want.sections[i];
      // Names that start with '/' are not compared. In PE/COFF, such a name refers to the string
      // table, and objdump prints the long name instead.
      if (s.name[0] != '/') {
        EXPECT_EQ(s.name, w.name);
      }
      EXPECT_EQ(s.virtualAddress + m.imageBase, w.vma) << s.name;
      EXPECT_EQ(s.virtualSize, w.size) << s.name;
      // A section without raw data is not compared on its file offset.
      if (s.rawSize != 0) {
        EXPECT_EQ(s.rawPointer, w.fileOffset) << s.name;
      }
    }
    ++files;
  }
  // More than 100 PE files must have been compared.
  EXPECT_GT(files, 100u);
}

}  // namespace
}  // namespace ryx

// ryx enlarge on Wine's DLLs, with MinGW's objdump telling where the output's
// sections lie, and on files it must refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "../pe_builder.h"
#include "../temp_dir.h"
#include "run_command.h"

namespace ryx {
namespace {

using test::TempDir;

// Both tests on real images are skipped when this folder or objdump is missing.
const std::string kWineDir = "/usr/lib/i386-linux-gnu/wine/i386-windows/";

// One row of objdump -h: section name, size, VMA and file offset; == lets whole section lists be
// compared.
struct ObjdumpSection {
  std::string name;
  uint32_t size = 0, vma = 0, fileOffset = 0;
  bool operator==(const ObjdumpSection& o) const {
    return name == o.name && size == o.size && vma == o.vma && fileOffset == o.fileOffset;
  }
};

// The section lines of `objdump -h`.
std::vector<ObjdumpSection> objdumpSections(const std::string& path) {
  test::CommandResult r = test::runCommand("i686-w64-mingw32-objdump -h '" + path + "' 2>/dev/null");
  std::vector<ObjdumpSection> out;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    unsigned index;
    ObjdumpSection s;
    std::string lma;
    // The index is read in decimal, then std::hex makes the size, VMA, LMA and file offset hex,
    // and the LMA is discarded. Header lines and flag lines fail this extraction and are skipped.
    if (f >> index >> s.name >> std::hex >> s.size >> s.vma >> lma >> s.fileOffset) out.push_back(s);
  }
  return out;
}

// Little-endian 32-bit read at byte at; putU32 writes the same layout.
uint32_t u32At(const std::string& b, size_t at) {
  auto u = [&](size_t i) { return uint32_t(uint8_t(b[at + i])); };
  return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

void putU32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

bool haveObjdump() { return test::runCommand("i686-w64-mingw32-objdump --version >/dev/null 2>&1").exitCode == 0; }

const char* const kImages[] = {"kernel32.dll", "user32.dll", "notepad.exe", "comctl32.dll"};

TEST(CliEnlarge, ImagesWithNothingToEnlargeComeOutUnchanged) {
  if (!haveObjdump() || !std::filesystem::exists(kWineDir + "kernel32.dll")) GTEST_SKIP() << "no Wine DLLs or objdump";
  TempDir dir;
  for (const char* name : kImages) {
    std::string in = kWineDir + name, out = dir.file(name);
    ASSERT_EQ(test::runRyx("enlarge " + in + " " + out).exitCode, 0) << name;
    EXPECT_TRUE(TempDir::read(out) == TempDir::read(in)) << name;  // .bss keeps raw size and pointer 0
    std::vector<ObjdumpSection> sections = objdumpSections(out);
    EXPECT_GT(sections.size(), 3u) << name;
    EXPECT_EQ(sections, objdumpSections(in)) << name;
  }
}

TEST(CliEnlarge, AGrownSectionGetsItsRoomAndTheSectionsBehindItMove) {
  if (!haveObjdump() || !std::filesystem::exists(kWineDir + "kernel32.dll")) GTEST_SKIP() << "no Wine DLLs or objdump";
  TempDir dir;
  for (const char* name : kImages) {
    SCOPED_TRACE(name);
    // The second section header gets a virtual size 0x1800 beyond its raw data.
    std::string bytes = TempDir::read(kWineDir + name);
    // In the PE layout, 0x3C holds the PE header's offset, pe + 0x3C holds the file alignment and
    // pe + 0x74 the number of data directories.
    const uint32_t pe = u32At(bytes, 0x3C);
    const uint32_t align = u32At(bytes, pe + 0x3C);
    // The section table follows the 8-byte directories that start at pe + 0x78, and the extra 40
    // skips the first section header, so header points at the second one.
    const size_t header = pe + 0x78 + 8 * u32At(bytes, pe + 0x74) + 40;
    // Offsets 8, 16 and 20 in a section header hold the virtual size, raw size and raw data
    // pointer.
    const uint32_t rawSize = u32At(bytes, header + 16), rawPointer = u32At(bytes, header + 20);
    ASSERT_NE(rawSize, 0u);
    const uint32_t virtualSize = rawSize + 0x1800;
    putU32(bytes, header + 8, virtualSize);
    // The virtual size rounded up to the file alignment; e.g. raw 0x1000 with alignment 0x200
    // gives virtual 0x2800, new raw size 0x2800 and a shift of 0x1800.
    const uint32_t newRawSize = (virtualSize + align - 1) / align * align;
    const uint32_t shift = newRawSize - rawSize;
    std::string in = dir.write(std::string("grown-") + name, bytes);
    std::string out = dir.file(name);
    ASSERT_EQ(test::runRyx("enlarge " + in + " " + out).exitCode, 0);

    std::vector<ObjdumpSection> before = objdumpSections(in), after = objdumpSections(out);
    ASSERT_EQ(after.size(), before.size());
    std::string written = TempDir::read(out);
    // The output grows by exactly the shift.
    ASSERT_EQ(written.size(), bytes.size() + shift);
    for (size_t i = 0; i < before.size(); ++i) {
      const ObjdumpSection &b = before[i], &a = after[i];
      SCOPED_TRACE(b.name);
      EXPECT_EQ(a.name, b.name);
      EXPECT_EQ(a.vma, b.vma);
      if (b.fileOffset == 0) {  // no raw data
        EXPECT_EQ(a.fileOffset, 0u);
        continue;
      }
      // Sections whose raw data lies after the grown one move by the shift and earlier ones keep
      // their offsets; the grown section's size is expected to read the new virtual size.
      EXPECT_EQ(a.fileOffset, b.fileOffset + (b.fileOffset > rawPointer ? shift : 0));
      EXPECT_EQ(a.size, b.fileOffset == rawPointer ? virtualSize : b.size);
      // Each section's original raw bytes sit unchanged at its new offset.
      EXPECT_TRUE(written.compare(a.fileOffset, b.size, bytes, b.fileOffset, b.size) == 0);
    }
    // The room behind the grown section's raw data is zero, and whatever
    // follows the last section's raw data follows it still.
    EXPECT_EQ(written.substr(rawPointer + rawSize, shift), std::string(shift, '\0'));
    EXPECT_TRUE(written.compare(rawPointer + newRawSize, std::string::npos, bytes, rawPointer + rawSize,
                                std::string::npos) == 0);
  }
}

TEST(CliEnlarge, RefusalsPrintTheMessageAndWriteNothing) {
  TempDir dir;
  // Two images the command must refuse: one with a zero file alignment, as the expected message
  // says, and a DOS file without a PE header.
  test::PeBuilder zeroAlign(0xA00);
  zeroAlign.pe(0x80, 0x400000, 0x1000, 1).section(0, ".text", 0x1000, 0x1000, 0x400, 0x200);
  test::PeBuilder dos(0x80);
  dos.dos(2, 0, 0);
  const struct {
    std::string args;
    const char* message;
  } cases[] = {
      {dir.write("dos.com", std::string(dos.bytes.begin(), dos.bytes.end())),
       "ryx enlarge: 不是PE 文件! 这仅适用于 PE 文件!\n"},
      {dir.write("zero.exe", std::string(zeroAlign.bytes.begin(), zeroAlign.bytes.end())),
       "ryx enlarge: TDWin::SaveFileAsSecEnlarged(): File align is zero 文件对齐不可以是零!\n"},
  };
  for (const auto& c : cases) {
    test::CommandResult r = test::runRyx("enlarge " + c.args + " " + dir.file("out"), true);
    EXPECT_EQ(r.exitCode, 1) << c.args;
    EXPECT_EQ(r.out, c.message);
    // A refusal leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out"))) << c.args;
  }
  std::string file = dir.file("dos.com");
  // A missing output name, the input given as its own output (also spelled with ./) and an unknown
  // option are each refused with a message that starts with the command's prefix.
  for (const std::string& args : {"enlarge " + file, "enlarge " + file + " " + file, "enlarge " + file + " --x",
                                  "enlarge " + file + " " + dir.file("./dos.com")}) {
    test::CommandResult r = test::runRyx(args, true);
    EXPECT_EQ(r.exitCode, 1) << args;
    EXPECT_EQ(r.out.rfind("ryx enlarge: ", 0), 0u) << r.out;
  }
  // A missing input writes nothing either.
  test::CommandResult missing = test::runRyx("enlarge " + dir.file("missing.exe") + " " + dir.file("out"), true);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
  test::CommandResult noFolder = test::runRyx("enlarge " + kWineDir + "kernel32.dll " + dir.file("no/out"), true);
  // An output in a folder that does not exist cannot be opened; the message is checked only when
  // the Wine input exists.
  if (std::filesystem::exists(kWineDir + "kernel32.dll"))
    EXPECT_EQ(noFolder.out, "ryx enlarge: 文件错误: 不能打开文件: " + dir.file("no/out") + "\n");
}

}  // namespace
}  // namespace ryx

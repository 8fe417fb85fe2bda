// ryx list: the output contract (the painted rows without markup), the view
// it starts with, the names and references of a load and its scan, agreement
// with the window's own rows, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "../listing/listing_fixture.h"
#include "../temp_dir.h"
#include "run_command.h"
#include "core/document/document.h"
#include "core/listing/coloured_runs.h"
#include "core/listing/listing_screen.h"

namespace ryx::test {
namespace {

using Result = RyxResult;

// The first lines of peFile's listing.
const std::string kEntryLines =
    " --- 程序入口点---\n"
    ":00401010 55                   push  ebp\n"
    ":00401011 89E5                 mov   ebp,esp\n"
    ":00401013 E802000000           call  0040101A\n";
// A jump to itself names its target as far as a jump chain is followed.
const std::string kSelfJumpChain = " -> 00401018 -> 00401018 -> 00401018 -> 00401018 -> 00401018";

// stdout, or with `errors` stderr only.
Result ryxList(const std::string& args, bool errors = false) { return runRyx("list " + args, errors); }

// Code at file 0x410: push ebp, mov ebp,esp, call +2, jmp to itself, ret, then "Hello". The call
// at 0x401013 is 5 bytes, so it targets 0x401018 + 2 = 0x40101A.
std::string peFile(const TempDir& dir) {
  PeBuilder b = standardImage();  // entry point at file 0x410
  const char code[] = "\x55\x89\xE5\xE8\x02\x00\x00\x00\xEB\xFE\xC3Hello\0";
  // sizeof code - 1 drops the literal's own terminator but keeps the explicit NUL after Hello.
  for (size_t i = 0; i < sizeof code - 1; ++i) b.u8(0x410 + i, uint8_t(code[i]));
  return dir.write("app.exe", std::string(b.bytes.begin(), b.bytes.end()));
}

// With --no-scan no incoming reference rows appear, and the listing runs to the end marker.
TEST(CliListTest, APeImageStartsAtItsEntryPointWithMemoryAddresses) {
  TempDir dir;
  Result r = ryxList(peFile(dir) + " --lines 9 --no-scan");
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            kEntryLines +
            ":00401018 EBFE                 jmp   00401018" + kSelfJumpChain + "\n"
            "\n"
            ":0040101A C3                   ret   \n"
            "--------------------------------------结束\n"
            "\n");
}

// After the scan, the lines that jumps and calls lead to say where from.
TEST(CliListTest, TheScanAddsIncomingReferenceRows) {
  // The jmp at 0x401018 refers to itself and the call at 0x401013 refers to the ret, so each of
  // those lines gains a row naming its source.
  TempDir dir;
  Result r = ryxList(peFile(dir) + " --lines 11");
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            kEntryLines +
            "---> 有效参考来自            00401018\n"
            ":00401018 EBFE                 jmp   00401018" + kSelfJumpChain + "\n"
            "\n"
            "---> 有效参考来自            00401013\n"
            ":0040101A C3                   ret   \n"
            "--------------------------------------结束\n"
            "\n");
  // On this tiny image --extreme finds no more references than the default scan.
  Result extreme = ryxList(peFile(dir) + " --lines 11 --extreme");
  EXPECT_EQ(extreme.out, r.out);
}

// Every export that begins a listed line heads it with its name (data
// exports may fall inside a line decoded from the bytes before them).
TEST(CliListTest, ExportNamesHeadTheirLines) {
  // Compares the exports command's names with the name rows of the whole listing, read from offset
  // 0.
  const std::string dll = std::string(RYX_BINARY_DIR) + "/fixtures/exports.dll";
  if (!std::filesystem::exists(dll)) GTEST_SKIP() << "no fixtures on this host";
  Result exports = runRyx("exports " + dll);
  Result listing = ryxList(dll + " --from 0 --no-scan");
  ASSERT_EQ(exports.exitCode, 0);
  ASSERT_EQ(listing.exitCode, 0);
  std::istringstream names(exports.out);
  std::string line;
  int found = 0;
  while (std::getline(names, line)) {
    // Each exports line holds the address in columns 2 to 9 and the name from column 11.
    const std::string address = line.substr(2, 8), name = line.substr(11);
    // An export whose address does not start a listed line cannot be headed and is not counted.
    if (listing.out.find("\n:" + address + " ") == std::string::npos) continue;
    const std::string expected = " ----  " + name + "  ----\n:" + address + " ";
    EXPECT_NE(listing.out.find(expected), std::string::npos) << name;
    ++found;
  }
  // At least two exports must have been checked, so the test cannot pass by skipping them all.
  EXPECT_GE(found, 2);
}

TEST(CliListTest, ViewOptions) {
  TempDir dir;
  const std::string pe = peFile(dir);
  // 16-bit these bytes read push bp, mov bp,sp, mov ax,1234, ret. At 32 bits from offset 3, B8
  // needs a 4-byte immediate but only 3 bytes remain, so the four bytes are shown as db.
  const std::string raw = dir.write("code.bin", std::string("\x55\x8B\xEC\xB8\x34\x12\xC3", 7));
  struct {
    const char* name;
    std::string args;
    std::string out;
  } cases[] = {
      {"file offsets", pe + " --offsets --from 0x410 --lines 2",
       " --- 程序入口点---\n 00000410 55                   push  ebp\n"},
      {"auto strings", pe + " --from 0x41B --strings --lines 1",
       ":0040101B 48656C6C6F00         db    \"Hello\",0\n"},
      {"without auto strings the text is code", pe + " --from 0x41B --lines 1",
       ":0040101B 48                   dec   eax\n"},
      {"relocation marks change colours only", pe + " --from 0x410 --relocs --lines 2",
       " --- 程序入口点---\n:00401010 55                   push  ebp\n"},
      {"hex rows", pe + " --hex --from 0x410 --lines 2",
       ":00401010  5589 E5E8 0200 0000-EBFE C348 656C 6C6F  U.\xE5\xE8....\xEB\xFE\xC3Hello\n"
       ":00401020  0000 0000 0000 0000-0000 0000 0000 0000  ................\n"},
      {"--to ends before the line that starts there", pe + " --from 0x411 --to 0x418",
       ":00401011 89E5                 mov   ebp,esp\n:00401013 E802000000           call  0040101A\n"},
      {"--to keeps the rows behind the last line", pe + " --from 0x418 --to 0x41A --no-scan",
       ":00401018 EBFE                 jmp   00401018" + kSelfJumpChain + "\n\n"},
      {"other files: 16-bit code at file offsets from 0", raw,
       " 00000000 55                   push  bp\n"
       " 00000001 8BEC                 mov   bp,sp\n"
       " 00000003 B83412               mov   ax,1234\n"
       " 00000006 C3                   ret   \n"
       "--------------------------------------结束\n"
       "\n"},
      {"32-bit code", raw + " --bits 32 --from 3",
       " 00000003 B83412C3             db    B8,34,12,C3\n"},
      {"no rows", raw + " --lines 0", ""},
  };
  // Each case must succeed and print exactly the expected rows on stdout.
  for (const auto& c : cases) {
    Result r = ryxList(c.args);
    EXPECT_EQ(r.exitCode, 0) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
  }
}

// Each bad command line must exit with 1, print nothing on stdout and start stderr with its
// message.
TEST(CliListTest, RefusesBadOptionsAndRanges) {
  TempDir dir;
  std::string file = dir.write("code.bin", std::string("\x55\x8B\xEC\xB8\x34\x12\xC3", 7));
  struct {
    std::string args;
    const char* message;
  } refused[] = {
      {"", "ryx list: no file given\n"},
      {file + " " + file, "ryx list: more than one file given\n"},
      {dir.file("missing.bin"), "ryx list: cannot open "},
      {file + " --bits 8", "ryx list: --bits takes 16 or 32\n"},
      {file + " --from 7", "ryx list: --from lies outside the file\n"},
      {file + " --to 8", "ryx list: --to lies outside the file\n"},
      {file + " --from 3 --to 3", "ryx list: --to must lie after --from\n"},
      {file + " --to 4 --lines 1", "ryx list: --to and --lines exclude each other\n"},
      {file + " --no-scan --extreme", "ryx list: --no-scan and --extreme exclude each other\n"},
      {file + " --from 0x", "ryx list: bad number (hex with 0x, or decimal)\n"},
      {file + " --lines -1", "ryx list: bad number (hex with 0x, or decimal)\n"},
      {file + " --hexx 1", "ryx list: unknown option\n"},
      {file + " --from", "ryx list: option without a value\n"},
  };
  // rfind from position 0 is a prefix test, so "cannot open " may be followed by the path and
  // reason.
  for (const auto& c : refused) {
    EXPECT_EQ(ryxList(c.args).exitCode, 1) << c.args;
    EXPECT_EQ(ryxList(c.args).out, "") << c.args;
    EXPECT_EQ(ryxList(c.args, true).out.rfind(c.message, 0), 0u) << c.args;
  }
  // An empty file is refused too, with no message checked.
  EXPECT_EQ(ryxList(dir.write("empty.bin", "")).exitCode, 1);
}

// The rows the window's screen model paints, without markup.
std::string screenRows(const std::string& path, uint32_t top, uint32_t rows, const TListingView& view) {
  // Builds the document as the window does: exports named, a default scan, and trace marks hidden
  // so no trace colours enter the rows.
  TDocument document;
  EXPECT_EQ(document.load(path), LoadError::None);
  document.nameExports();
  document.runScan(TScanOptions(), TScanCallbacks());
  const TListingContext listing = document.listing(TTraceMarks::Hidden);
  TListingScreen screen;
  screen.resize(rows + 1);
  screen.paint(listing.sources(), view, lineFormatOf(view, document.image(), TSettings()), listing.extras(),
               TListingWindow(), top);
  std::string out;
  for (uint32_t i = 0; i < screen.RowCount; ++i) {
    char text[kListingLineCapacity];
    // stripMarkup edits the row in place, so each row is copied into a buffer of the listing's
    // line capacity first.
    std::strcpy(text, screen.Rows[i].text);
    stripMarkup(text);
    out += std::string(text) + "\n";
  }
  return out;
}

// The CLI output must match the screen model row for row on each available file, at three start
// offsets, with and without auto strings.
TEST(CliListTest, PrintsTheRowsTheScreenPaints) {
  const std::string wine = "/usr/lib/i386-linux-gnu/wine/i386-windows/";
  const std::string files[] = {std::string(RYX_BINARY_DIR) + "/fixtures/tls_callbacks.exe",
                               std::string(RYX_BINARY_DIR) + "/fixtures/exports.dll", wine + "kernel32.dll",
                               wine + "notepad.exe"};
  int compared = 0;
  for (const std::string& path : files) {
    if (!std::filesystem::exists(path)) continue;
    TDocument document;
    ASSERT_EQ(document.load(path), LoadError::None);
    const TImageInfo& image = document.image();
    // The view, trace position and top offset that a load gives, so the screen starts in the same
    // state as ryx list.
    TListingView view = viewAfterLoad(image, TListingView());
    view.tracePosition = traceStartAfterLoad(image, TSettings());
    const uint32_t top = topOffsetAfterLoad(image, TSettings());
    const uint32_t size = document.fileSize();
    // The start of the listing after load, a point a third of the way in, and 40 bytes before the
    // end, where rows run out.
    for (uint32_t from : {top, size / 3, size - 40}) {
      for (bool strings : {false, true}) {
        TListingView v = view;
        v.autoStrings = strings;
        std::ostringstream args;
        args << path << " --lines 40 --from " << from << (strings ? " --strings" : "");
        Result r = ryxList(args.str());
        ASSERT_EQ(r.exitCode, 0) << args.str();
        EXPECT_EQ(r.out, screenRows(path, from, 40, v)) << args.str();
        // 0x1E and 0x1F are markup bytes; none may reach the CLI output.
        EXPECT_EQ(r.out.find_first_of("\x1E\x1F"), std::string::npos) << args.str();
        ++compared;
      }
    }
  }
  // Skipped only when none of the fixture or Wine files exists on this host.
  if (compared == 0) GTEST_SKIP() << "no fixtures or Wine files on this host";
}

}  // namespace
}  // namespace ryx::test

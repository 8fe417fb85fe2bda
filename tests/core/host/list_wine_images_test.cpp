// The listing over whole real files that no one here wrote (Wine's PE
// files): every row fits its buffer, keeps no reference marker, starts with
// its own address, and points its hot spots into the file; the rows walk the
// code without gaps, as the line steps do; plain rows are the same rows
// without their markup.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/image/file_loader.h"
#include "core/image/image_info.h"
#include "core/listing/coloured_runs.h"
#include "core/listing/line_stepping.h"
#include "core/listing/listing_walker.h"
#include "core/listing/relocation_marks.h"

namespace ryx {
namespace {

// These three files are looked up in Wine's directory, and any that is missing is skipped rather
// than failed. The test only skips when none of them is there.
const char* const kFiles[] = {"notepad.exe", "winhlp32.exe", "kernel32.dll"};

struct WalkStats {
  uint64_t codeRows = 0, relocatedBytes = 0, hotSpots = 0, stringRows = 0;
};

// Walks the whole file's listing with two walkers kept in step, one with markup and one plain.
// Every row is checked against the line rules. Code rows are also checked for address, continuity
// and hot spots. Returns counts of code rows, relocation colour switches, hot spots and string
// rows.
WalkStats walkWholeFile(const TLineSources& src, const TImageInfo& image, const TListingView& view,
                        const std::string& name) {
  const TLineFormat fmt = lineFormatOf(view, image, TSettings());
  HotSpot spots[kMaxHotSpots];
  THotSpotList list{spots, kMaxHotSpots};
  TListingWalker walker(src, view, fmt, TListingExtras(), TListingWindow(), list, 0);
  // Text output's walk, in step: the same rows without their markup.
  TLineFormat plainFmt = fmt;
  plainFmt.plainText = true;
  HotSpot plainSpots[kMaxHotSpots];
  THotSpotList plainList{plainSpots, kMaxHotSpots};
  TListingWalker plainWalker(src, view, plainFmt, TListingExtras(), TListingWindow(), plainList, 0);
  TListingRow row, plainRow;
  WalkStats stats;
  uint32_t expectedOffset = 0;
  char address[16];
  while (walker.next(row)) {
    EXPECT_TRUE(plainWalker.next(plainRow)) << name;
    // The plain walker's hot spots are never read, so its list is emptied on every row to keep it
    // from filling.
    plainList.count = 0;
    char stripped[kListingLineCapacity];
    std::strcpy(stripped, row.text);
    stripMarkup(stripped);
    EXPECT_STREQ(plainRow.text, stripped) << name << " " << row.offset;
    const size_t length = std::strlen(row.text);
    EXPECT_LT(length, kListingLineCapacity) << name;
    EXPECT_EQ(std::strchr(row.text, kReferenceMarker), nullptr) << name << " " << row.offset;
    // A colour switch is always followed by its colour byte, which the relocation count below
    // reads as p[1]. A line ending in a bare switch would have lost that byte.
    EXPECT_TRUE(length == 0 || row.text[length - 1] != kColourSwitch) << name;
    if (row.kind != RowKind::Code) continue;
    ++stats.codeRows;
    // `expectedOffset` starts at 0 and becomes the walker's position after each code row. So the
    // first code row must start at offset 0, and each later one exactly where the previous ended.
    EXPECT_EQ(row.offset, expectedOffset) << name;
    expectedOffset = walker.position();
    // With auto strings, a row can be a string run that the single-line step does not produce, so
    // the two steppings are compared only without them.
    if (!view.autoStrings) {
      EXPECT_EQ(nextLine(src, fmt, row.offset, 1), expectedOffset) << name;
    }
    // Each switch takes two bytes, the marker and then the colour. Only switches to the relocation
    // background are counted.
    for (const char* p = row.text; (p = std::strchr(p, kColourSwitch)) != nullptr; p += 2)
      stats.relocatedBytes += p[1] == char(kBackgroundRelocFirst);
    if (std::strstr(row.text, "db  \x1E\x06")) ++stats.stringRows;
    char plain[kListingLineCapacity];
    std::strcpy(plain, row.text);
    stripMarkup(plain);
    // The address column is 10 characters: ':' for virtual addresses or ' ' for file offsets,
    // eight hex digits, then a blank. For example, ":00401000 ".
    std::snprintf(address, sizeof address, "%c%.8X ", view.virtualOffsets ? ':' : ' ',
                  src.info->displayAddress(row.offset, view.virtualOffsets));
    EXPECT_EQ(std::string(plain, 10), address) << name;
    // Hot spots of this row are `spots[firstHotSpot .. firstHotSpot+hotSpotCount)`. Each must
    // target a file offset and end within the stripped line.
    for (uint32_t i = row.firstHotSpot; i < row.firstHotSpot + row.hotSpotCount; ++i) {
      EXPECT_LT(spots[i].target, src.fileSize) << name << " " << plain;
      EXPECT_LE(uint32_t(spots[i].x + spots[i].width), std::strlen(plain)) << name << " " << plain;
    }
    stats.hotSpots += row.hotSpotCount;
    // The spot list is emptied only after a code row's spots are checked. Non-code rows skip this
    // reset through the `continue` above.
    list.count = 0;
  }
  // The code rows must have covered the file up to its last byte, and the plain walker must run
  // out of rows at the same time.
  EXPECT_EQ(expectedOffset, src.fileSize) << name;
  EXPECT_FALSE(plainWalker.next(plainRow)) << name;
  return stats;
}

// Each file is walked three times. First in the view chosen after load, with relocations marked.
// Then with auto strings on and file offsets. Then the same view decoded as 16-bit code.
TEST(ListingWineImagesTest, WholeFilesInEveryCodeView) {
  const std::filesystem::path dir = "/usr/lib/i386-linux-gnu/wine/i386-windows";
  int walked = 0;
  for (const char* name : kFiles) {
    if (!std::filesystem::exists(dir / name)) continue;
    TLoadedFile file = readFileIntoBlock((dir / name).string());
    ASSERT_EQ(file.error, LoadError::None);
    TImageInfo image;
    image.parse(file.block->bytes(), file.size, name);
    TBlockLock lock(file.block.get());
    TRelocationMarks relocations(image, lock.bytes());
    TLineSources src;
    src.image = lock.bytes();
    src.fileSize = file.size;
    src.info = &image;
    src.relocations = &relocations;

    TListingView view = viewAfterLoad(image, TListingView());
    view.markRelocations = true;
    WalkStats plain = walkWholeFile(src, image, view, name);
    // At least one hot spot per twenty code rows. For example, 2000 code rows need more than 100
    // spots.
    EXPECT_GT(plain.hotSpots, plain.codeRows / 20) << name << ": calls and jumps are clickable";
    EXPECT_GT(plain.relocatedBytes, 0u) << name;
    view.autoStrings = true;
    view.virtualOffsets = false;
    EXPECT_GT(walkWholeFile(src, image, view, name).stringRows, 0u) << name;
    view.bits = 16;
    // The 16-bit walk's counts are ignored; only the per-row rules inside the walk apply.
    walkWholeFile(src, image, view, name);
    ++walked;
  }
  if (!walked) GTEST_SKIP() << "Wine's PE files are not installed";
}

}  // namespace
}  // namespace ryx

// The rows the window paints: markers, rules and gaps around code lines,
// names, incoming references, the tracer's line, hex rows and LineOffsets.
#include <gtest/gtest.h>

#include "../disasm/decode_helpers.h"
#include "core/listing/coloured_runs.h"
#include "core/listing/listing_screen.h"
#include "listing_fixture.h"

namespace ryx::test {
namespace {

// The standard image with its entry point (file 0x410) at `hex`, and one TLS
// callback at file 0x420 (its table in .data at 0x600).
ListingImage imageWithCode(const char* hex) {
  PeBuilder b = standardImage();
  std::vector<uint8_t> code = parseHex(hex);
  for (size_t i = 0; i < code.size(); ++i) b.u8(0x410 + i, code[i]);
  // Data directory 9 at RVA 0x2000; the dword at 0x60C points to the array at 0x402010 = file
  // 0x610, whose entry 0x401020 is file 0x420.
  b.directory(9, 0x2000, 0x18).u32(0x60C, 0x402010).u32(0x610, 0x401020);
  return ListingImage(b);
}

// nop / ret / jmp short / jmp [mem] / 6 x nop / ret (the TLS callback)
const char* const kCode = "90 C3 EB 00 FF 25 00 20 40 00 90 90 90 90 90 90 C3";

// One letter per row kind, so a whole paint compares as a list of strings; '?' covers values
// outside the enum.
char kindLetter(RowKind k) {
  switch (k) {
    case RowKind::Code: return 'c';
    case RowKind::Hex: return 'h';
    case RowKind::Blank: return '_';
    case RowKind::EntryMarker: return 'E';
    case RowKind::TlsMarker: return 'T';
    case RowKind::NameHeader: return 'N';
    case RowKind::References: return 'R';
    case RowKind::EndRule: return '-';
  }
  return '?';
}

struct Painted {
  std::vector<std::string> rows;  // kind letter, then the text without markup
  // One entry more than there are rows: the last entry is where the line after the last painted
  // row starts.
  std::vector<uint32_t> offsets;  // LineOffsets
};

struct Paint {
  TListingView view;
  TListingExtras extras;
  uint32_t columns = 75;
  uint32_t rows = 8;
};

Painted paint(TListingScreen& screen, const ListingImage& img, uint32_t top, const Paint& how) {
  TListingWindow window;
  window.columns = how.columns;
  window.lineHeight = 15;
  // One slot more than the rows, for the trailing LineOffsets entry.
  screen.resize(how.rows + 1);
  screen.paint(img.src, how.view, lineFormatOf(how.view, img.info, TSettings()), how.extras, window, top);
  Painted p;
  for (uint32_t i = 0; i < screen.RowCount; ++i) {
    char text[kListingLineCapacity];
    // The text is copied because stripMarkup rewrites its argument in place.
    std::strcpy(text, screen.Rows[i].text);
    stripMarkup(text);
    p.rows.push_back(std::string(1, kindLetter(screen.Rows[i].kind)) + text);
  }
  p.offsets = screen.LineOffsets;
  return p;
}

Paint memoryView(uint32_t rows = 8) {
  Paint p;
  p.view.virtualOffsets = true;
  p.rows = rows;
  return p;
}

using Rows = std::vector<std::string>;
using Offsets = std::vector<uint32_t>;

TEST(ListingWalkerTest, EntryMarkerRulesAndGaps) {
  TListingScreen screen;
  ListingImage img = imageWithCode(kCode);
  Painted p = paint(screen, img, 0x410, memoryView(11));
  EXPECT_EQ(p.rows, (Rows{
                        "E --- 程序入口点---",
                        "c:00401010 90                   nop   ",
                        "c:00401011 C3                   ret   ",
                        "---------------------------------------结束",
                        "_",
                        "c:00401012 EB00                 jmp   00401014",
                        "_",
                        "c:00401014 FF2500204000         jmp   dword ptr [00402000]",
                        "_",
                        "c:0040101A 90                   nop   ",
                        "c:0040101B 90                   nop   ",
                    }));
  // Both the marker and the first code row record 0x410. The rule and gap after ret, and the gaps
  // after the jumps, record the line that follows them. The final 0x41C is the line after the last
  // row.
  EXPECT_EQ(p.offsets, (Offsets{0x410, 0x410, 0x411, 0x412, 0x412, 0x412, 0x414, 0x414, 0x41A, 0x41A, 0x41B, 0x41C}));
}

TEST(ListingWalkerTest, MarkersBelowTheFirstRowGetAGap) {
  TListingScreen screen;
  ListingImage img = imageWithCode(kCode);
  // A marker that is not on the first row gets a gap above it, and at a line's end no rule follows
  // the 2-byte add.
  Painted p = paint(screen, img, 0x40E, memoryView(4));
  EXPECT_EQ(p.rows, (Rows{"c:0040100E 0000                 add   byte ptr [eax],al", "_",
                          "E --- 程序入口点---", "c:00401010 90                   nop   "}));
  p = paint(screen, img, 0x41F, memoryView(6));
  EXPECT_EQ(p.rows, (Rows{"c:0040101F 90                   nop   ", "_", "T --- 1. TLS 回调---",
                          "c:00401020 C3                   ret   ", "---------------------------------------结束", "_"}));
  // When the marked line is the top line, its marker comes first, with no gap.
  p = paint(screen, img, 0x420, memoryView(2));
  EXPECT_EQ(p.rows, (Rows{"T --- 1. TLS 回调---", "c:00401020 C3                   ret   "}));
}

TEST(ListingWalkerTest, RowsRunOutInTheMiddleOfALine) {
  TListingScreen screen;
  ListingImage img = imageWithCode(kCode);
  // The rows end after the rule, so the gap is dropped. The offset for the missing row is still
  // 0x412, the next line.
  Painted p = paint(screen, img, 0x411, memoryView(2));
  EXPECT_EQ(p.rows, (Rows{"c:00401011 C3                   ret   ", "---------------------------------------结束"}));
  EXPECT_EQ(p.offsets, (Offsets{0x411, 0x412, 0x412}));
}

TEST(ListingWalkerTest, TheTracersInstructionStartsItsOwnLine) {
  TListingScreen screen;
  ListingImage img = imageWithCode(kCode);
  Paint how = memoryView(4);
  how.view.tracePosition = 0x410;
  // The line at 0x40F would swallow 0x410, so it is cut to one byte ("db 00") and the traced
  // instruction starts its own row.
  Painted p = paint(screen, img, 0x40F, how);
  EXPECT_EQ(p.rows, (Rows{"c:0040100F 00                   db    00", "_", "E --- 程序入口点---",
                          "c:00401010 90                   nop   "}));
  EXPECT_EQ(screen.Rows[3].background, RowBackground::Trace);
  EXPECT_EQ(screen.Rows[0].background, RowBackground::None);
  // Row 3 times the line height of 15.
  EXPECT_EQ(screen.TraceLineY, 3 * 15);
  how.view.tracePosition = 0x40F + 40;  // too far behind the line: no cut
  p = paint(screen, img, 0x40F, how);
  EXPECT_EQ(p.rows[0], "c:0040100F 0090C3EB00FF         add   byte ptr [eax-00FF143D],dl");
  EXPECT_EQ(screen.TraceLineY, -1);
}

TEST(ListingWalkerTest, HexRowsAndTheFilesEnd) {
  TListingScreen screen;
  ListingImage img(standardImage());
  Paint how = memoryView(5);
  how.view.hexMode = true;
  // The image is 0x800 bytes, so only two 16-byte rows remain from 0x7E0; every offset after them
  // is the file's end.
  Painted p = paint(screen, img, 0x7E0, how);
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(p.rows[0].substr(0, 11), "h:004021E0 ") << p.rows[0];
  EXPECT_EQ(p.offsets, (Offsets{0x7E0, 0x7F0, 0x800, 0x800, 0x800, 0x800}));
}

class OneName : public INameSource {
 public:
  bool findName(uint32_t address, char* out, uint32_t capacity) const override {
    if (address != 0x401010) return false;
    // The name carries raw marker and switch bytes, to check that the listing neutralises them.
    std::snprintf(out, capacity, "%s", "start\x1F\x02" "00401010\x1E\x03");
    return true;
  }
};

TEST(ListingWalkerTest, NamesCannotForgeMarkup) {
  TListingScreen screen;
  ListingImage img = imageWithCode(kCode);
  OneName names;
  Paint how = memoryView(3);
  how.extras.names = &names;
  Painted p = paint(screen, img, 0x410, how);
  // Each marker byte becomes '.', the code bytes after them stay as text, and the row gets colour
  // 07 of its own.
  EXPECT_EQ(p.rows, (Rows{"E --- 程序入口点---", "N ----  start.\x02" "00401010.\x03  ----",
                          "c:00401010 90                   nop   "}));
  EXPECT_EQ(visible(screen.Rows[1].text), "{07} ----  start.\x02" "00401010.\x03  ----");
  EXPECT_EQ(screen.HotSpotCount, 0u);
}

class ManySources : public IIncomingReferences {
 public:
  explicit ManySources(uint32_t n, bool busy = false) : n_(n), busy_(busy) {}
  bool busy() const override { return busy_; }
  // Only the entry point at file 0x410 has sources; source i is file 0x400 + i.
  uint32_t countTo(uint32_t target) const override { return target == 0x410 ? n_ : 0; }
  uint32_t sourceTo(uint32_t, uint32_t index) const override { return 0x400 + index; }

 private:
  uint32_t n_;
  bool busy_;
};

TEST(ListingWalkerTest, IncomingReferencesWrapAndEndBeforeTheLastRows) {
  TListingScreen screen;
  ListingImage img = imageWithCode(kCode);
  ManySources refs(30);
  Paint how = memoryView(8);
  how.extras.references = &refs;
  how.columns = 51;  // two numbers a row
  // 30 sources, but the 8 rows hold the marker, six reference rows and the code line. So only 12
  // numbers appear, and the last row ends with "...".
  Painted p = paint(screen, img, 0x410, how);
  const std::string blanks(29, ' ');
  EXPECT_EQ(p.rows, (Rows{
                        "E --- 程序入口点---",
                        "R---> 有效参考来自            00401000, 00401001, ",
                        "R" + blanks + "00401002, 00401003, ",
                        "R" + blanks + "00401004, 00401005, ",
                        "R" + blanks + "00401006, 00401007, ",
                        "R" + blanks + "00401008, 00401009, ",
                        "R" + blanks + "0040100A, 0040100B...",
                        "c:00401010 90                   nop   ",
                    }));
  EXPECT_EQ(p.offsets[1], 0x410u);
  EXPECT_EQ(p.offsets[6], 0x410u);
  ASSERT_EQ(screen.HotSpotCount, 12u);
  const HotSpot& second = screen.HotSpots[1];
  EXPECT_EQ(second.target, 0x401u);
  EXPECT_EQ(second.origin, 0x410u);
  EXPECT_EQ(second.shown, 0x401001u);
  // x is the 29-column indent plus the 10 characters of "00401000, "; y is row 1 times the line
  // height of 15.
  EXPECT_EQ(second.x, 29 + 10);
  EXPECT_EQ(second.y, 15);
  EXPECT_EQ(second.kind, kHotSpotIncoming);

  ManySources writing(30, true);
  how.extras.references = &writing;
  // While busy() is true the table is being written, so no reference rows are painted.
  EXPECT_EQ(paint(screen, img, 0x410, how).rows[1], "c:00401010 90                   nop   ")
      << "no rows while the table is being written";
  how.view.showCodeReferences = false;
  how.extras.references = &refs;
  EXPECT_EQ(paint(screen, img, 0x410, how).rows[1], "c:00401010 90                   nop   ");
}

TEST(ListingWalkerTest, HotSpotsStopAt400) {
  TListingScreen screen;
  ListingImage img = imageWithCode(kCode);
  ManySources refs(1000);
  Paint how = memoryView(30);
  how.extras.references = &refs;
  how.columns = 2000;
  paint(screen, img, 0x410, how);
  // 1000 sources across 30 wide rows would make far more spots; the count is capped at
  // kMaxHotSpots.
  EXPECT_EQ(screen.HotSpotCount, kMaxHotSpots);
  for (uint32_t i = 0; i < screen.RowCount; ++i)
    EXPECT_LT(std::strlen(screen.Rows[i].text), kListingLineCapacity);
}

}  // namespace
}  // namespace ryx::test

namespace ryx::test {
namespace {

TEST(ListingWalkerTest, RowsToTheNextLineCountRulesGapsAndMarkers) {
  ListingImage img = imageWithCode(kCode);
  const Paint how = memoryView();
  TListingWindow window;
  window.columns = how.columns;
  const TLineFormat fmt = lineFormatOf(how.view, img.info, TSettings());
  struct Case { uint32_t line, rows; };
  // nop; ret (rule, gap); jmp short (gap); before the entry (gap, marker);
  // before the TLS callback (gap, marker).
  const Case cases[] = {{0x410, 1}, {0x411, 3}, {0x412, 2}, {0x40E, 3}, {0x41F, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(rowsToNextLine(img.src, how.view, fmt, how.extras, window, c.line), c.rows) << c.line;
}

}  // namespace
}  // namespace ryx::test

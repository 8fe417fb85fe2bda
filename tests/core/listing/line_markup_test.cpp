// References become colours and click targets: by address kind and image
// kind, the TIB field names, the 400-character limit and forged markup;
// plain text for text output.
#include <gtest/gtest.h>

#include "../disasm/decode_helpers.h"
#include "core/listing/coloured_runs.h"
#include "core/listing/line_markup.h"
#include "listing_fixture.h"

namespace ryx::test {
namespace {

// Everything else is left at TLineFormat's defaults, so only the address kind differs between
// cases.
TLineFormat peView(bool memoryAddresses) {
  TLineFormat f;
  f.memoryAddresses = memoryAddresses;
  return f;
}

// .text at RVA 0x1000 = file 0x400; .data at RVA 0x2000 = file 0x600; 0x800 bytes.
ListingImage peWith(uint32_t at, const char* hex) {
  PeBuilder b = standardImage();
  std::vector<uint8_t> code = parseHex(hex);
  // Each code byte is written at its file offset, on top of the standard image.
  for (size_t i = 0; i < code.size(); ++i) b.u8(at + i, code[i]);
  return ListingImage(b);
}

struct SpotCase {
  const char* name;
  const char* code;
  bool memoryAddresses;
  const char* text;  // behind the byte column
  std::vector<HotSpot> spots;
};

HotSpot spot(uint32_t target, uint32_t origin, uint32_t shown, int32_t x, uint16_t width, uint16_t kind) {
  HotSpot h;
  // Comma expressions, so a whole expected spot fits on one line of a case table.
  h.target = target, h.origin = origin, h.shown = shown, h.x = x, h.width = width, h.kind = kind;
  return h;
}

void expectSpots(const std::vector<HotSpot>& got, const std::vector<HotSpot>& want, const char* name) {
  // The size is asserted first, so the loop never indexes past the end of `want`.
  ASSERT_EQ(got.size(), want.size()) << name;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].target, want[i].target) << name;
    EXPECT_EQ(got[i].origin, want[i].origin) << name;
    EXPECT_EQ(got[i].shown, want[i].shown) << name;
    EXPECT_EQ(got[i].x, want[i].x) << name;
    EXPECT_EQ(got[i].width, want[i].width) << name;
    EXPECT_EQ(got[i].kind, want[i].kind) << name;
  }
}

TEST(LineMarkupTest, ReferencesInAPeImage) {
  // The instruction text starts at column 31; operands at 37.
  const SpotCase cases[] = {
      {"call inside the file", "E8 0B 00 00 00", true, "call  {02}00401020{FF}",
       {spot(0x420, 0x410, 0x401020, 37, 8, kHotSpotCall)}},
      {"call with file offsets", "E8 0B 00 00 00", false, "call  {02}00000420{FF}",
       {spot(0x420, 0x410, 0x420, 37, 8, kHotSpotCall)}},
      {"call behind the file: plain", "E8 00 00 10 00", true, "call  00501015", {}},
      {"jump", "EB FE", true, "jmp   {03}00401010{FF}", {spot(0x410, 0x410, 0x401010, 37, 8, kHotSpotJump)}},
      {"memory in .data", "A1 00 20 40 00", true, "mov   eax,dword ptr [{01}00402000{FF}]",
       {spot(0x600, 0x402000, 0x402000, 52, 8, kHotSpotMemory)}},
      {"memory that maps nowhere: plain", "A1 00 00 00 10", true, "mov   eax,dword ptr [10000000]", {}},
      {"far pointers mean nothing in a PE image", "9A 78 56 34 12 00 10", true, "call  1000:12345678", {}},
  };
  // Each case gets a fresh image with its code at file 0x410, which is memory 0x401010. For
  // example, E8 0B 00 00 00 ends at 0x401015, so its target is 0x401020 = file 0x420. The target
  // is stored as a file offset, shown in the chosen address kind, and the origin is the line's
  // offset. The memory case's spot starts at column 52, which is 31 plus the 21 characters of "mov
  // eax,dword ptr [". Its origin is the operand value 0x402000, and its target is file 0x600.
  for (const SpotCase& c : cases) {
    ListingImage img = peWith(0x410, c.code);
    MarkedLine l = markedLine(img, peView(c.memoryAddresses), 0x410);
    EXPECT_EQ(l.text.substr(31), c.text) << c.name;
    expectSpots(l.spots, c.spots, c.name);
  }
}

TEST(LineMarkupTest, SixteenBitCodeOfADosProgram) {
  // Header of 4 paragraphs: the load module starts at file offset 0x40.
  PeBuilder b(0x100);
  // The header is 4 paragraphs, that is 0x40 bytes, so the memory formats below subtract 0x40 from
  // file offsets.
  b.dos(4, 0x10, 0);
  auto put = [&](uint32_t at, const char* hex) {
    std::vector<uint8_t> code = parseHex(hex);
    for (size_t i = 0; i < code.size(); ++i) b.u8(at + i, code[i]);
  };
  put(0x50, "E8 10 00");        // call 0063
  put(0x53, "9A 10 00 01 00");  // call far 0001:0010 = module 0x20
  put(0x58, "A1 20 00");        // mov ax,[0020]
  put(0x5B, "9A 00 F0 00 F0");  // far target behind the file
  put(0x60, "E8 10 00 00 00");  // 32-bit call 00000075
  ListingImage img(b);
  TLineFormat offsets;
  offsets.code16 = true;
  // `memory` shows load-module addresses: file offsets less dosAdjustment. `memory32` is the same
  // but decodes 32-bit code.
  TLineFormat memory = offsets;
  memory.memoryAddresses = true;
  memory.dosAdjustment = 0x40;
  TLineFormat memory32 = memory;
  memory32.code16 = false;

  struct {
    const char* name;
    uint32_t at;
    // A reference member: each case refers to one of the three local formats above rather than
    // holding a copy.
    const TLineFormat& fmt;
    const char* line;
    std::vector<HotSpot> spots;
  } cases[] = {
      {"call, file offsets", 0x50, offsets, " 00000050 E81000               call  {02}0063{FF}",
       {spot(0x63, 0x50, 0x63, 37, 4, kHotSpotCall)}},
      {"call, load-module addresses", 0x50, memory, ":00000010 E81000               call  {02}0023{FF}",
       {spot(0x63, 0x50, 0x23, 37, 4, kHotSpotCall)}},
      {"32-bit call: the whole number is rewritten", 0x60, memory32,
       ":00000020 E810000000           call  {02}00000035{FF}", {spot(0x75, 0x60, 0x35, 37, 8, kHotSpotCall)}},
      {"far call", 0x53, offsets, " 00000053 9A10000100           call  {02}0001:0010{FF}",
       {spot(0x60, 0x53, 0x10010, 37, 9, kHotSpotFarCall)}},
      {"far call behind the file", 0x5B, offsets, " 0000005B 9A00F000F0           call  F000:F000", {}},
      {"16-bit memory, file offsets", 0x58, offsets, " 00000058 A12000               mov   ax,word ptr [{01}0020{FF}]",
       {spot(0x60, 0x20, 0x20, 50, 4, kHotSpotMemory)}},
      {"16-bit memory, addresses", 0x58, memory,
       ":00000018 A12000               mov   ax,word ptr [{01}00000060{FF}]",
       {spot(0x60, 0x20, 0x60, 50, 8, kHotSpotMemory)}},
  };
  // Worked numbers. The near call at 0x50 ends at 0x53, so its target is 0x53 + 0x10 = 0x63, shown
  // as 0x23 after subtracting 0x40. The 32-bit call at 0x60 ends at 0x65 and targets 0x75, shown
  // as 0x35. The far call 0001:0010 lands at 0x10 + 0x10 = 0x20 in the module, which is file 0x60.
  // Its shown value packs segment and offset as 0x10010, and it is 9 characters wide.
  for (const auto& c : cases) {
    MarkedLine l = markedLine(img, c.fmt, c.at);
    EXPECT_EQ(l.text, c.line) << c.name;
    expectSpots(l.spots, c.spots, c.name);
  }
}

// A tracer that only answers fixedSegment, returning segment 2 for 'd' and 0 for everything else.
class FixedDataSegment : public ITracerState {
 public:
  const TKnownRegs* knownRegisters() const override { return nullptr; }
  bool hasTraceStates() const override { return false; }
  uint8_t simpleByteState(uint32_t) const override { return 0; }
  uint32_t fixedSegment(char letter) const override { return letter == 'd' ? 2 : 0; }
  bool isBreakPoint(uint32_t) const override { return false; }
};

TEST(LineMarkupTest, FixedSegmentMovesA16BitTarget) {
  PeBuilder b(0x100);
  b.dos(4, 0x10, 0).u8(0x58, 0xA1).u8(0x59, 0x20);
  ListingImage img(b);
  FixedDataSegment tracer;
  img.src.tracer = &tracer;
  TLineFormat fmt;
  fmt.code16 = true;
  MarkedLine l = markedLine(img, fmt, 0x58);
  ASSERT_EQ(l.spots.size(), 1u);
  // The data segment 2 is scaled by 16, then the operand 0x20 and the module start 0x40 are added:
  // 0x20 + 0x20 + 0x40 = 0x80.
  EXPECT_EQ(l.spots[0].target, 0x2u * 16 + 0x20 + 0x40);
}

// Only fs with a 16-bit displacement (the 67 prefix) gets a TIB note; the last two cases, without
// fs or with a 32-bit displacement, get none. Offset 0x30 is noted as just "TIB", and no case
// makes a hot spot.
TEST(LineMarkupTest, FsOffsetsNameTheirTibField) {
  struct {
    const char* code;
    const char* text;
  } cases[] = {
      {"64 67 8B 06 18 00", "mov   eax,dword ptr fs:[0018] {07}-> TIB.ptibSelf"},
      {"64 67 8B 06 00 00", "mov   eax,dword ptr fs:[0000] {07}-> TIB.pvExcept"},
      {"64 67 8B 06 04 00", "mov   eax,dword ptr fs:[0004] {07}-> TIB.pvStackUserTop"},
      {"64 67 8B 06 08 00", "mov   eax,dword ptr fs:[0008] {07}-> TIB.pvStackUserBase"},
      {"64 67 8B 06 14 00", "mov   eax,dword ptr fs:[0014] {07}-> TIB.pvArbitrary"},
      {"64 67 8B 06 2C 00", "mov   eax,dword ptr fs:[002C] {07}-> TIB.pvTLSArray"},
      {"64 67 8B 06 30 00", "mov   eax,dword ptr fs:[0030] {07}-> TIB"},
      {"67 8B 06 18 00", "mov   eax,dword ptr [0018]"},
      {"64 A1 18 00 00 00", "mov   eax,dword ptr fs:[00000018]"},
  };
  for (const auto& c : cases) {
    ListingImage img = peWith(0x410, c.code);
    MarkedLine l = markedLine(img, peView(true), 0x410);
    EXPECT_EQ(l.text.substr(31), c.text) << c.code;
    EXPECT_TRUE(l.spots.empty()) << c.code;
  }
}

TEST(LineMarkupTest, RawFilesShowNoReferences) {
  // A raw file has no image model, so even the call whose target lies inside the file stays plain
  // text.
  ListingImage raw(parseHex("E8 00 00 00 00 A1 00 10 40 00 64 67 8B 06 18 00"));
  TLineFormat fmt;
  const char* lines[] = {
      " 00000000 E800000000           call  00000005",
      " 00000005 A100104000           mov   eax,dword ptr [00401000]",
      " 0000000A 64678B061800         mov   eax,dword ptr fs:[0018]",
  };
  uint32_t at[] = {0, 5, 10};
  for (int i = 0; i < 3; ++i) {
    MarkedLine l = markedLine(raw, fmt, at[i]);
    EXPECT_EQ(l.text, lines[i]);
    EXPECT_TRUE(l.spots.empty());
  }
}

// Annotates every value with what the test puts in: text, and references
// (kind, value, digits) between them.
class ScriptedSymbols final : public TSymbolSource {
 public:
  // One annotation: the mark kind, the value and the digit count it is written with.
  struct Reference {
    uint8_t kind;
    uint32_t value;
    int digits;
  };
  ScriptedSymbols(std::string text, Reference ref, uint32_t repeats) : text_(std::move(text)), ref_(ref), repeats_(repeats) {}
  // All arguments are ignored: every value that is symbolised gets the same text and reference,
  // repeats_ times, so one line can grow as long as a test needs.
  void symbolise(uint32_t, IAnnotationSink& out, uint32_t, bool, SymbolHint, int32_t) const override {
    for (uint32_t i = 0; i < repeats_; ++i) {
      out.text(text_.data(), uint32_t(text_.size()));
      out.reference(ref_.kind, ref_.value, ref_.digits);
    }
  }
  // Targets get no annotation.
  void symboliseTarget(uint32_t, IAnnotationSink&, uint32_t, bool, bool, int32_t) const override {}

 private:
  std::string text_;
  Reference ref_;
  uint32_t repeats_;
};

// Widening numbers and the TIB note must never write past the buffer: the
// line is cut, and a colour switch is never cut in half.
TEST(LineMarkupTest, GrowthStopsAtTheBuffersEnd) {
  ListingImage img = peWith(0x410, "64 67 8B 06 18 00");  // fs:[0018], then its annotation
  // 16-bit call targets, widened to 8 digits; a memory reference with a hot spot.
  const ScriptedSymbols calls(" call  ", {kMarkCall, 0x1010, 4}, 60);
  const ScriptedSymbols memory(",", {kMarkMemory, 0x401000, 8}, 60);
  for (const ScriptedSymbols* symbols : {&calls, &memory}) {
    img.src.symbols = symbols;
    // Small, around the widths where cuts can fall, and the full 400.
    for (uint32_t capacity : {20u, 70u, 71u, 72u, 73u, 74u, 400u}) {
      TLineFormat fmt = peView(true);
      // 32 guard bytes of '#' behind the capacity reveal any write past the buffer.
      std::vector<char> out(capacity + 32, '#');
      HotSpot spots[400];
      // 400 spot slots, so the list never runs out and only the text buffer limits the line.
      THotSpotList list{spots, 400};
      TLinePosition at{0x410, kOutsideString};
      formatListingLine(at, img.src.fileSize, img.src, fmt, TLinePlace(), list, out.data(), capacity);
      const size_t length = std::strlen(out.data());
      EXPECT_LE(length, capacity - 1) << capacity;
      for (size_t i = capacity; i < out.size(); ++i) ASSERT_EQ(out[i], '#') << capacity;
      // A switch is a marker byte followed by its code, so a marker byte at the end would mean the
      // pair was split.
      EXPECT_NE(out[length - 1], '\x1E') << "half a colour switch";
      EXPECT_NE(out[length - 1], '\x1F');
      for (uint32_t i = 0; i < list.count; ++i)
        EXPECT_LE(uint32_t(list.spots[i].x + list.spots[i].width), length) << "hot spot on cut text";
      // At full capacity the memory script must give many spots; otherwise the cut checks above
      // would prove little.
      if (symbols == &memory && capacity == 400u) EXPECT_GT(list.count, 10u);

      // Plain text is cut where the marked-up text is, switches counted.
      TLineFormat plainFmt = fmt;
      plainFmt.plainText = true;
      std::vector<char> plain(capacity);
      THotSpotList plainList{spots, 400};
      // The position is reset because formatListingLine advanced it past the line.
      at = {0x410, kOutsideString};
      formatListingLine(at, img.src.fileSize, img.src, plainFmt, TLinePlace(), plainList, plain.data(), capacity);
      stripMarkup(out.data());
      // Plain output must equal the marked output with its markup stripped, and have the same spot
      // count. This shows the cut falls at the same visible character.
      EXPECT_STREQ(plain.data(), out.data()) << capacity;
      EXPECT_EQ(plainList.count, list.count) << capacity;
    }
  }
}

TEST(LineMarkupTest, UnknownReferenceKindsAreReportedOnlyForImages) {
  // 9 is a reference kind the formatter does not know; the reference value 1 is written with one
  // digit.
  const ScriptedSymbols odd(" x", {9, 1, 1}, 1);
  std::vector<TMessage> faults;
  for (bool pe : {false, true}) {
    ListingImage img = pe ? peWith(0x410, "68 00 10 40 00") : ListingImage(parseHex("68 00 10 40 00"));
    img.src.faults = &faults;
    img.src.symbols = &odd;
    MarkedLine l = markedLine(img, TLineFormat(), pe ? 0x410 : 0);
    // The text is kept in both cases, but the push operand only becomes a hot spot in the PE
    // image.
    EXPECT_EQ(l.text.substr(31), pe ? "push  {01}00401000{FF} x1" : "push  00401000 x1");
    // The fault list is shared across both passes, so the PE pass must add exactly one fault to
    // the empty list the raw pass left.
    ASSERT_EQ(faults.size(), pe ? 1u : 0u);
  }
  EXPECT_EQ(faults[0].caption, "ARGH! tag=09");
  // The fault text carries the raw line with its reference markers still in it.
  EXPECT_EQ(faults[0].text.substr(31), marked("push  {M1}00401000 x{M9}1"));
}

TEST(LineMarkupTest, HotSpotsUseTheLinesPlaceAndCharacterWidth) {
  ListingImage img = peWith(0x410, "E8 0B 00 00 00");
  char text[kListingLineCapacity];
  HotSpot spots[10];
  THotSpotList list{spots, 10};
  TLinePosition at{0x410, kOutsideString};
  // TLinePlace{4, 30, 8} gives the line's x origin, its y and the character width. The return
  // value is the number of spots added.
  EXPECT_EQ(formatListingLine(at, img.src.fileSize, img.src, peView(true), TLinePlace{4, 30, 8}, list, text,
                              sizeof text),
            1u);
  // Column 37 at 8 pixels a character, plus the origin 4, gives 300; the width is 8 digits times
  // 8, which is 64.
  EXPECT_EQ(spots[0].x, 4 + 8 * 37);
  EXPECT_EQ(spots[0].y, 30);
  EXPECT_EQ(spots[0].width, 64);
  // The position moved past the 5-byte call.
  EXPECT_EQ(at.offset, 0x415u);
  // A list with no room: no spot is recorded and 0 is returned, yet the text keeps its colour
  // markup.
  THotSpotList full{spots, 0};
  at.offset = 0x410;
  EXPECT_EQ(formatListingLine(at, img.src.fileSize, img.src, peView(true), TLinePlace(), full, text, sizeof text), 0u)
      << "no room: the line is still marked up";
  EXPECT_EQ(visible(text).substr(31), "call  {02}00401020{FF}");
}

}  // namespace
}  // namespace ryx::test

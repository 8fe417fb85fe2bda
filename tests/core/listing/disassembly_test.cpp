// Code lines: strings found inside code, cut instructions, the "+" column,
// the file's tail, and buffers that are too small.
#include <gtest/gtest.h>

#include "../disasm/decode_helpers.h"
#include "core/listing/disassembly.h"
#include "core/listing/line_stepping.h"
#include "listing_fixture.h"

namespace ryx::test {
namespace {

// Turns on string detection, which all the string cases in LinesOfCodeAndStrings need.
TLineFormat stringsOn() {
  TLineFormat f;
  f.autoStrings = true;
  return f;
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
std::vector<uint8_t> text(const std::string& s) { return bytesOf(s); }

// state is carried from one line to the next. nextState 2 means a string continues at next, and 0
// means plain code.
struct LineCase {
  const char* name;
  std::vector<uint8_t> bytes;
  uint32_t offset;
  uint8_t state;
  const char* line;
  uint32_t next;
  uint8_t nextState;
};

// Each case formats one line at offset with the given state, then checks the text and where the
// following line starts. A string is recognised only from a minimum length, and printable bytes at
// an instruction's end are moved into the string behind them.
TEST(DisassemblyTest, LinesOfCodeAndStrings) {
  const LineCase cases[] = {
      {"zero-terminated string: one line with its terminator",
       text(std::string("Hello World\0\xC3", 13)), 0, 0,
       " 00000000 48656C6C6F20576F726C+db  {06}  \"Hello World\"{FF},0", 12, 0},
      {"a string longer than 32 characters: the first line takes 32",
       text("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh" + std::string("\0", 1)), 0, 0,
       " 00000000 4142434445464748494A+db  {06}  \"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef\"{FF}", 32, 2},
      {"its continuation needs one character, not the minimum",
       text("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh" + std::string("\0", 1)), 32, 2,
       " 00000020 676800               db  {06}  \"gh\"{FF},0", 35, 0},
      {"the same two characters without the state are code",
       text("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh" + std::string("\0", 1)), 32, 0,
       " 00000020 676800               db    67,68,00", 35, 0},
      {"a string below the minimum is code", text(std::string("AB\0\x90", 4)), 0, 0,
       " 00000000 41                   inc   ecx", 1, 0},
      {"the byte before a string gets a line of its own", text(std::string("\x90Hello\0", 7)), 0, 0,
       " 00000000 90                   db    90", 1, 0},
      {"UTF-16 string: one character per unit, apostrophes",
       parseHex("48 00 69 00 21 00 3F 00 00 00"), 0, 0,
       " 00000000 4800690021003F000000 db  {06}  'Hi!?'{FF},0", 10, 0},
      {"a string ending at a non-string byte keeps the state", text("Tail\x01"), 0, 0,
       " 00000000 5461696C             db  {06}  \"Tail\"{FF}", 4, 2},
      {"printable last bytes of an instruction go to the string behind it",
       join({parseHex("C7 45 F8 41 42 43 44"), text(std::string("EFGH\0", 5))}), 0, 0,
       " 00000000 C745F8               db    C7,45,F8", 3, 0},
      {"the string then starts where the printable bytes started",
       join({parseHex("C7 45 F8 41 42 43 44"), text(std::string("EFGH\0", 5))}), 3, 0,
       " 00000003 414243444546474800   db  {06}  \"ABCDEFGH\"{FF},0", 12, 0},
      {"a UTF-16 string at the next byte also gets a line of its own",
       parseHex("6A 00 68 41 00 42 00 43 00 44 00 45 00 00 00"), 2, 0,
       " 00000002 68                   db    68", 3, 0},
      {"whole UTF-16 units at an instruction's end go to the UTF-16 string behind it",
       parseHex("05 FF FF 41 00 42 00 43 00 44 00 45 00 00 00"), 0, 0,
       " 00000000 05FFFF               db    05,FF,FF", 3, 0},
      {"an instruction longer than the byte columns shows +",
       parseHex("C7 84 24 00 01 00 00 78 56 34 12"), 0, 0,
       " 00000000 C7842400010000785634+mov   dword ptr [esp+{M1}00000100],{M1}12345678", 11, 0},
      {"exactly ten bytes leave one blank",
       parseHex("C7 05 0C C2 40 00 00 00 00 00"), 0, 0,
       " 00000000 C7050CC2400000000000 mov   dword ptr [{M1}0040C20C],{M1}00000000", 10, 0},
      {"an instruction running past the file's end shows its bytes", parseHex("90 E8 01"), 1, 0,
       " 00000001 E801                 db    E8,01", 3, 0},
  };
  // Each case builds a fresh image, so no state leaks from one case into the next.
  for (const LineCase& c : cases) {
    ListingImage img(c.bytes);
    FormattedLine l = codeLine(img, stringsOn(), c.offset, c.state);
    EXPECT_EQ(l.text, c.line) << c.name;
    EXPECT_EQ(l.next, c.next) << c.name;
    EXPECT_EQ(l.nextState, c.nextState) << c.name;
  }
}

// Without autoStrings, the 'H' of "Hello" decodes as an instruction.
TEST(DisassemblyTest, WithoutAutoStringsTextIsCode) {
  ListingImage img(text(std::string("Hello World\0", 12)));
  EXPECT_EQ(codeLine(img, TLineFormat(), 0).text, " 00000000 48                   dec   eax");
}

// With memoryAddresses, file offset 0x410 is shown with ':' as address 0x401010, which is image
// base plus RVA. Without it, the raw offset is shown.
TEST(DisassemblyTest, AddressColumnFollowsTheAddressKind) {
  PeBuilder b = standardImage();
  b.u8(0x410, 0x90);
  ListingImage img(b);
  TLineFormat fmt;
  fmt.memoryAddresses = true;
  EXPECT_EQ(codeLine(img, fmt, 0x410).text, ":00401010 90                   nop   ");
  fmt.memoryAddresses = false;
  EXPECT_EQ(codeLine(img, fmt, 0x410).text, " 00000410 90                   nop   ");
}

// A null buffer only advances the position: nop at 0, the 12-byte string at 1, ret at 13, and the
// end at 14. nextLine stops at the file's end, and previousLine never goes below 0.
TEST(DisassemblyTest, StepsWithoutABuffer) {
  ListingImage img(text(std::string("\x90Hello World\0\xC3", 14)));
  TLinePosition at;
  uint32_t starts[4];
  for (uint32_t& s : starts) {
    s = at.offset;
    Disassembly(at, img.src.fileSize, img.src, stringsOn(), nullptr, 0);
  }
  EXPECT_EQ(std::vector<uint32_t>(starts, starts + 4), (std::vector<uint32_t>{0, 1, 13, 14}));
  EXPECT_EQ(nextLine(img.src, stringsOn(), 0, 3), 14u);
  EXPECT_EQ(nextLine(img.src, stringsOn(), 0, 99), 14u) << "stops at the end of the file";
  EXPECT_EQ(previousLine(img.src, stringsOn(), 13, 1), 1u);
  EXPECT_EQ(previousLine(img.src, stringsOn(), 13, 2), 0u);
  EXPECT_EQ(previousLine(img.src, stringsOn(), 0, 1), 0u);
}

// 51 characters are refused: the buffer is emptied, the position stays, and one message goes to
// src.faults. 52 is accepted, and no further message is added.
TEST(DisassemblyTest, ATooSmallBufferIsRefusedWithAMessage) {
  ListingImage img(parseHex("90 90"));
  std::vector<TMessage> faults;
  img.src.faults = &faults;
  char buffer[52] = "untouched";
  TLinePosition at;
  EXPECT_FALSE(Disassembly(at, 2, img.src, TLineFormat(), buffer, 51));
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(at.offset, 0u) << "the position does not move";
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].caption, "Disassembly() : 字串大小错误");
  EXPECT_EQ(faults[0].text, "字串没有足够的空间 针对这个反汇编!");
  EXPECT_TRUE(Disassembly(at, 2, img.src, TLineFormat(), buffer, 52));
  EXPECT_EQ(faults.size(), 1u);
}

// The smallest accepted buffer still holds no full instruction text: the line
// is cut at its end and nothing is written behind it.
TEST(DisassemblyTest, ALongLineIsCutAtTheBuffersEnd) {
  ListingImage img(parseHex("C7 84 24 00 01 00 00 78 56 34 12"));
  // For each capacity, the text is exactly capacity - 1 characters long, and every byte from
  // capacity onward keeps its '#' filler.
  for (uint32_t capacity : {52u, 60u, 70u}) {
    std::vector<char> buffer(capacity + 16, '#');
    TLinePosition at;
    ASSERT_TRUE(Disassembly(at, img.src.fileSize, img.src, TLineFormat(), buffer.data(), capacity));
    EXPECT_EQ(std::strlen(buffer.data()), capacity - 1);
    for (uint32_t i = capacity; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << capacity;
  }
}

}  // namespace
}  // namespace ryx::test

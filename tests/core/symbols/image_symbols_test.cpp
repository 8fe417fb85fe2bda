// Symbol mode's annotations for a small image: imports by slot and through
// thunks, jump and pointer chains, texts, string-table strings, names.
#include <gtest/gtest.h>

#include <algorithm>

#include "../hostile_images.h"

#include "../analysis/scan_image_builder.h"
#include "../disasm/decode_helpers.h"
#include "core/image/image_info.h"
#include "core/image/import_registry.h"
#include "core/names/comment_container.h"
#include "core/symbols/image_symbols.h"
#include "../names/store_lock.h"

namespace ryx {
namespace {

using test::code;

// test::marked, and "{end}" for the switch back to plain text (1E FF).
std::string marked(const char* text) {
  std::string out = test::marked(text);
  for (size_t at; (at = out.find("{end}")) != std::string::npos;) out.replace(at, 5, "\x1E\xFF");
  return out;
}

// The scan image with code at .text, texts in .data and a string table.
struct Annotated {
  std::unique_ptr<TFileBlock> block;
  TImageInfo image;
  TImportRegistry imports;
  TCommentContainer names;
  TRefTables tables;

  explicit Annotated(const test::PeBuilder& b) : block(b.block()) {
    image.parse(block->bytes(), uint32_t(b.bytes.size()), "test.exe");
    imports.readFrom(image, ByteReader(block->bytes(), image.fileSize));
  }
  // The text of the instruction at a file offset, in symbol mode.
  std::string line(uint32_t offset, int32_t delta = 0) {
    TImageSymbols symbols(image, block->bytes(), &imports, &names, &tables);
    TBlockLock lock(block.get());
    const uint8_t* p = lock.bytes() + offset;
    char text[400] = "";
    decodeInstruction(p, DISASM_SYMBOLS, lock.bytes(), delta, text, sizeof text, false, TInstructionSet::Classic, nullptr, &symbols);
    return text;
  }
};

test::PeBuilder symbolImage() {
  test::PeBuilder b = test::scanImage();
  test::addResources(b, {{7}, {}});
  code(b, 0x400, "FF 15 C0 20 40 00");  // 400 call [slot]
  code(b, 0x406, "E8 75 00 00 00");     // 406 call 480, the thunk
  code(b, 0x40B, "E9 00 00 00 00");     // 40B jmp 410
  code(b, 0x410, "EB 00");              // 410 jmp 412
  code(b, 0x412, "EB 00");              // 412 jmp 414
  code(b, 0x414, "68 00 23 40 00");     // 414 push 402300: a text
  code(b, 0x419, "68 10 23 40 00");     // 419 push 402310: a pointer to the text
  code(b, 0x41E, "6A 07");              // 41E push 7: string 7
  code(b, 0x420, "68 20 23 40 00");     // 420 push 402320: a UTF-16 text
  code(b, 0x425, "E8 EA FF FF FF");     // 425 call 414
  code(b, 0x42A, "EB FE");              // 42A jmp 42A
  code(b, 0x480, "FF 25 C0 20 40 00");  // 480 jmp [slot]
  b.text(0x900, "Hello\tworld").u8(0x90B, 0);
  b.u32(0x910, 0x402300);
  b.text(0x920, "h").text(0x922, "i");
  return b;
}

TEST(ImageSymbolsTest, Annotations) {
  Annotated a(symbolImage());
  a.names.add(0x401080, "ExitThunk", 0);
  struct Case { uint32_t offset; const char* text; };
  const Case cases[] = {
      {0x400, "call  dword ptr [{M1}004020C0] {C4}-> KERNEL32.dll: ExitProcess{end}"},
      {0x406, "call  {M2}00000480 {C4}=> KERNEL32.dll: ExitProcess{end}{C7} => ExitThunk{end}"},
      {0x40B, "jmp   {M3}00000410 -> {M3}00000412 -> {M3}00000414"},
      // A jump to itself is followed as far as the limit of five hops.
      {0x42A, "jmp   {M3}0000042A -> {M3}0000042A -> {M3}0000042A -> {M3}0000042A -> {M3}0000042A -> "
              "{M3}0000042A"},
      {0x414, "push  {M1}00402300 -> {C6}\"Hello.world\"{end}"},
      {0x419, "push  {M1}00402310 -> {M1}00402300 -> {C6}\"Hello.world\"{end}"},
      {0x420, "push  {M1}00402320 -> {C6}'hi'{end}"},
      {0x41E, "push  07"},  // the string table is not scanned yet
  };
  for (const Case& c : cases) EXPECT_EQ(a.line(c.offset), marked(c.text)) << std::hex << c.offset;
  // Shown at memory addresses, the hops are memory addresses too.
  EXPECT_EQ(a.line(0x40B, 0x40B - 0x40100B), marked("jmp   {M3}00401010 -> {M3}00401012 -> {M3}00401014"));
}

TEST(ImageSymbolsTest, StringTableTextOnceTheScanHasIt) {
  test::PeBuilder b = symbolImage();
  Annotated a(b);
  a.tables.markAllBusy();
  EXPECT_EQ(a.line(0x41E), "push  07");
  std::atomic<bool> stop{false};
  runCheckScan(a.image, a.block->bytes(), {}, a.tables, {}, stop);
  ASSERT_NE(findById(*a.tables.StrRefs(), 7), nullptr);
  EXPECT_EQ(a.line(0x41E), marked("push  07 => {C6}'S'{end}"));
}

// A run's text is shown whole when it fits the line, and not at all when it
// does not, however long the run.
TEST(ImageSymbolsTest, LongTextRunsFitOrAreLeftOut) {
  struct Case {
    uint32_t run;
    bool shown;
  };
  // The annotation has 399 characters: " -> ", the two colour switches and
  // the quotes take 10. The line ("push  " and the marked address, 16) is
  // cut at its own 399.
  const Case cases[] = {{300, true}, {389, true}, {390, false}, {1 << 20, false}};
  for (const Case& c : cases) {
    test::PeBuilder b = test::longTextImage(c.run, 4);
    Annotated a(b);
    std::string line = a.line(test::kHostileRaw + 5);
    EXPECT_EQ(line.find('"') != std::string::npos, c.shown) << c.run;
    if (c.shown) {
      EXPECT_EQ(line.size(), std::min(16 + 10 + c.run, 399u)) << c.run;
    }
  }
}

// A string-table string's units go in by their low byte; one that would be
// a markup byte (U+061F gives 1Fh) or a zero becomes a dot.
TEST(ImageSymbolsTest, StringTableUnitsNeverBecomeMarkup) {
  test::PeBuilder b = symbolImage();
  auto at = std::search(b.bytes.begin() + 0x800, b.bytes.end(), std::begin("\x01\x00S\x00"),
                        std::end("\x01\x00S\x00") - 1);
  ASSERT_NE(at, b.bytes.end());
  size_t unit = size_t(at - b.bytes.begin()) + 2;
  for (uint16_t c : {0x061F, 0x011E, 0x0100}) {
    b.u16(unit, c);
    Annotated a(b);
    std::atomic<bool> stop{false};
    runCheckScan(a.image, a.block->bytes(), {}, a.tables, {}, stop);
    EXPECT_EQ(a.line(0x41E), marked("push  07 => {C6}'.'{end}")) << std::hex << c;
  }
}

TEST(ImageSymbolsTest, NamesOfValuesAndTargets) {
  Annotated a(symbolImage());
  a.names.add(0x402300, "greeting", 0);
  a.names.add(0x401014, "spot", 0);
  EXPECT_EQ(a.line(0x414), marked("push  {M1}00402300 -> {C6}\"Hello.world\"{end}{C7} => greeting{end}"));
  EXPECT_EQ(a.line(0x425), marked("call  {M2}00000414{C7} => spot{end}"));
  EXPECT_TRUE(test::storeLockIsFree(a.names));  // every lookup let the lock go
}

TEST(ImageSymbolsTest, NothingForFilesWithoutPeHeader) {
  test::PeBuilder b(0x100);
  code(b, 0x10, "68 00 00 40 00 EB FE");
  Annotated a(b);
  EXPECT_EQ(a.line(0x10), marked("push  {M1}00400000"));
  EXPECT_EQ(a.line(0x15), marked("jmp   {M3}00000015"));
}

// Every piece is cut where the buffer ends, and nothing overflows.
TEST(ImageSymbolsTest, SmallBuffers) {
  Annotated a(symbolImage());
  TImageSymbols symbols(a.image, a.block->bytes(), &a.imports, &a.names, &a.tables);
  for (uint32_t size = 0; size < 48; ++size) {
    test::NoteText value, target;
    symbols.symbolise(0x4020C0, value, size, true, SymbolHint::Value, 0);
    EXPECT_LT(value.written.size(), std::max(size, 1u)) << size;
    symbols.symboliseTarget(0x40B, target, size, false, true, 0);
    EXPECT_LT(target.written.size(), std::max(size, 1u)) << size;
  }
}

}  // namespace
}  // namespace ryx

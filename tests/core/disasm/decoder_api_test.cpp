// The decoder's contract around the text: the caller's buffer, the address
// delta, length mode against text mode, stepping back, the raw-byte tests.
#include <gtest/gtest.h>

#include <cstring>

#include "core/image/image_info.h"
#include "decode_helpers.h"

namespace ryx {
namespace {

using test::decodeBytes;
using test::marked;
using test::parseHex;

TEST(DecoderTest, AppendsToTheCallersText) {
  const uint8_t bytes[20] = {0xD6, 0x90};
  char text[32] = "abc";
  const uint8_t* p = bytes + 1;
  decodeInstruction(p, DISASM_PLAIN, bytes, 0, text, sizeof text, false, TInstructionSet::Classic);
  EXPECT_STREQ(text, "abcnop   ");
  p = bytes;  // undecodable: only this call's text is replaced
  decodeInstruction(p, DISASM_PLAIN, bytes, 0, text, sizeof text, false, TInstructionSet::Classic);
  EXPECT_STREQ(text, "abcnop   db    D6");
}

TEST(DecoderTest, CutsTextAtTheBufferEnd) {
  const uint8_t bytes[32] = {0x8D, 0x44, 0xB0, 0x10};  // lea eax,dword ptr [eax+4*esi+...]
  for (uint32_t size : {1u, 2u, 8u, 20u}) {
    char text[40];
    std::memset(text, 'x', sizeof text);
    text[0] = 0;
    const uint8_t* p = bytes;
    decodeInstruction(p, DISASM_PLAIN, bytes, 0, text, size, false, TInstructionSet::Classic);
    EXPECT_EQ(std::strlen(text), size - 1) << size;
    EXPECT_EQ(text[size], 'x') << size;
    EXPECT_EQ(p, bytes + 4) << size;
  }
  char full[400] = "";
  const uint8_t* p = bytes;
  decodeInstruction(p, DISASM_PLAIN, bytes, 0, full, sizeof full, false, TInstructionSet::Classic);
  char cut[9] = "";
  p = bytes;
  decodeInstruction(p, DISASM_PLAIN, bytes, 0, cut, sizeof cut, false, TInstructionSet::Classic);
  EXPECT_EQ(std::string(full, 8), cut);
}

// A buffer with room for any plain text takes the text in whole-name moves;
// a tighter one gets it character by character. Both write the same text,
// and neither touches a byte past the buffer's capacity.
TEST(DecoderTest, RoomyAndTightBuffersGetTheSameText) {
  const char* cases[] = {
      "8D 44 B0 10",           // size word, base, index, scale, displacement
      "F0 F3 A5",              // prefix texts before a string instruction
      "8C F0",                 // the longest name: an undefined segment register
      "64 8B 0D 30 00 00 00",  // segment override and a memory reference
      "DD 58 08",              // x87: the mnemonic filled on its own
      "D9 E8",                 // x87 named by the r/m field: no blank after it
      "0F C8",                 // two-byte map
      "D6",                    // undecodable
  };
  constexpr uint32_t kRoomy = 257, kSlack = 40;
  for (const char* hex : cases) {
    for (bool code16 : {false, true}) {
      std::vector<uint8_t> bytes = parseHex(hex);
      bytes.resize(bytes.size() + 16);
      char roomy[kRoomy + kSlack];
      std::memset(roomy, 'x', sizeof roomy);
      roomy[0] = 0;
      const uint8_t* p = bytes.data();
      decodeInstruction(p, DISASM_PLAIN, bytes.data(), 0, roomy, kRoomy, code16, TInstructionSet::Classic);
      const std::string text = roomy;
      EXPECT_EQ(std::string(roomy + kRoomy, kSlack), std::string(kSlack, 'x')) << hex;

      std::vector<char> tight(text.size() + 1 + kSlack, 'x');
      tight[0] = 0;
      p = bytes.data();
      decodeInstruction(p, DISASM_PLAIN, bytes.data(), 0, tight.data(), uint32_t(text.size() + 1), code16, TInstructionSet::Classic);
      EXPECT_EQ(tight.data(), text) << hex;
      EXPECT_EQ(std::string(tight.data() + text.size() + 1, kSlack), std::string(kSlack, 'x')) << hex;
    }
  }
}

// Targets are image offsets less the delta: with delta = offset - address
// they come out as memory addresses.
TEST(DecoderTest, AddressDeltaTurnsTargetsIntoAddresses) {
  int32_t delta = 0x400 - 0x401000;
  EXPECT_EQ(decodeBytes(parseHex("EB 00"), false, DISASM_PLAIN, 0x400, delta).text, marked("jmp   {M3}00401002"));
  EXPECT_EQ(decodeBytes(parseHex("E8 FB FF FF FF"), false, DISASM_PLAIN, 0x400, delta).text,
            marked("call  {M2}00401000"));
}

// Every two-byte start (with a varied tail): length mode measures exactly
// what the text modes decode, and undecodable input is one "db" byte.
TEST(DecoderTest, LengthModeAgreesWithTextModes) {
  uint8_t bytes[32] = {0, 0, 0x05, 0x44, 0x8D, 0x80, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
  for (bool code16 : {false, true}) {
    for (uint32_t first = 0; first < 256; ++first) {
      for (uint32_t second = 0; second < 256; ++second) {
        bytes[0] = uint8_t(first);
        bytes[1] = uint8_t(second);
        const uint8_t* length = bytes;
        decodeInstruction(length, DISASM_LENGTH, bytes, 0, nullptr, 0, code16, TInstructionSet::Classic);
        for (DisasmMode mode : {DISASM_PLAIN, DISASM_SYMBOLS}) {
          char text[400] = "";
          const uint8_t* p = bytes;
          decodeInstruction(p, mode, bytes, 0, text, sizeof text, code16, TInstructionSet::Classic);
          ASSERT_EQ(p, length) << std::hex << first << ' ' << second << ' ' << text;
          ASSERT_NE(text[0], 0);
          if (std::strncmp(text, "db    ", 6) == 0) {
            ASSERT_EQ(p, bytes + 1) << text;
          }
        }
      }
    }
  }
}

std::unique_ptr<TFileBlock> blockOf(const std::vector<uint8_t>& bytes) {
  auto block = TFileBlock::allocate(bytes.size());
  std::memcpy(block->lock(), bytes.data(), bytes.size());
  block->unlock();
  return block;
}

TEST(PreviousInstructionTest, StepsBackByInstructions) {
  // push ebp / mov ebp,esp / sub esp,08 / nop  at offsets 0, 1, 3, 6
  std::vector<uint8_t> code = parseHex("55 8B EC 83 EC 08 90");
  auto block = blockOf(code);
  TImageInfo image;
  image.parse(block.get(), uint32_t(code.size()), "code.bin");
  struct {
    uint32_t offset, count, expected;
  } cases[] = {{0, 1, 0}, {1, 1, 0}, {6, 1, 3}, {6, 2, 1}, {6, 3, 0}, {6, 9, 0}, {7, 1, 6}, {4, 1, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(previousInstruction(c.offset, c.count, false, TInstructionSet::Classic, image), c.expected) << c.offset << " " << c.count;
  EXPECT_EQ(block->lockCount(), 0u);
}

TEST(PreviousInstructionTest, DecodesFromAWindowOf48Bytes) {
  std::vector<uint8_t> code(100, 0x90);
  code[10] = 0xB8;  // mov eax,imm32 over 11...14: outside the window from 100
  auto block = blockOf(code);
  TImageInfo image;
  image.parse(block.get(), uint32_t(code.size()), "code.bin");
  EXPECT_EQ(previousInstruction(100, 1, false, TInstructionSet::Classic, image), 99u);
  EXPECT_EQ(previousInstruction(15, 1, false, TInstructionSet::Classic, image), 10u);
  EXPECT_EQ(previousInstruction(13, 1, true, TInstructionSet::Classic, image), 10u);  // 16-bit: mov ax,imm16
}

TEST(PreviousInstructionTest, WithoutAnImageReturnsTheOffset) {
  TImageInfo image;
  EXPECT_EQ(previousInstruction(20, 1, false, TInstructionSet::Classic, image), 20u);
}

TEST(RawByteTestsTest, ReturnsAndUnconditionalJumps) {
  struct {
    const char* bytes;
    bool ret, jump;
  } cases[] = {
      {"C3 00", true, false}, {"C2 00", true, false}, {"CA 00", true, false}, {"CB 00", true, false},
      {"C1 00", false, false}, {"CC 00", false, false}, {"EB 00", false, true}, {"E9 00", false, true},
      {"EA 00", false, true},  {"FF 20", false, true},  {"FF 2F", false, true}, {"FF 60", false, true},
      {"FF AF", false, true},  {"FF E0", false, true},  {"FF EF", false, true}, {"FF 10", false, false},
      {"FF 30", false, false}, {"FF D0", false, false}, {"74 00", false, false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> b = parseHex(c.bytes);
    EXPECT_EQ(isReturn(b.data()), c.ret) << c.bytes;
    EXPECT_EQ(isUnconditionalJump(b.data()), c.jump) << c.bytes;
  }
}

}  // namespace
}  // namespace ryx

// The decoded-instruction record: what one pass learns about prefixes,
// operands, sizes, targets and memory parts, and that the text written from
// it is what the decoder prints. Long runs of prefixes decode the same with
// a remembered run as without.
#include <gtest/gtest.h>

#include <random>

#include "core/disasm/instruction_text.h"
#include "core/disasm/text_out.h"
#include "decode_helpers.h"

namespace ryx {
namespace {

using test::parseHex;

// Copies the bytes to offset `at` of a zeroed image with 16 spare bytes, so the decoder may read
// past a short instruction. Targets come out as image offsets less `delta`.
TInstruction decoded(const char* hex, bool code16 = false, uint32_t at = 0, int32_t delta = 0) {
  std::vector<uint8_t> bytes = parseHex(hex);
  std::vector<uint8_t> image(at + bytes.size() + 16, 0);
  std::copy(bytes.begin(), bytes.end(), image.begin() + at);
  TInstruction insn;
  decodeInstruction(image.data() + at, image.data(), delta, code16, TInstructionSet::Classic, insn);
  return insn;
}

// One operand as "type size reg value" plus the memory parts.
struct OperandFacts {
  // Only the leading fields are needed in table entries; the memory parts default to zero and the
  // segment to no override.
  OperandType type;
  uint8_t size;
  uint8_t reg;
  uint32_t value;
  uint8_t base = 0, index = 0, scale = 0;
  int8_t segment = kNoSegmentOverride;
};

// `what` names the case, and PrintTo prints it, so a failing parameter shows its description
// instead of a raw dump of the struct.
struct RecordCase {
  const char* what;
  const char* bytes;
  bool code16;
  uint32_t length;
  const char* mnemonic;
  std::vector<OperandFacts> operands;
};

// Found by argument-dependent lookup when gtest prints a RecordCase parameter.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.what; }

class InstructionRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(InstructionRecordTest, Operands) {
  const RecordCase& c = GetParam();
  TInstruction insn = decoded(c.bytes, c.code16);
  ASSERT_TRUE(insn.valid);
  EXPECT_EQ(insn.length, c.length);
  EXPECT_STREQ(insn.mnemonic->text, c.mnemonic);
  // Asserted rather than expected, so the loop below never indexes past the decoded operands.
  ASSERT_EQ(insn.operandCount, c.operands.size());
  for (size_t i = 0; i < c.operands.size(); ++i) {
    const TOperand& o = insn.operands[i];
    const OperandFacts& e = c.operands[i];
    EXPECT_EQ(o.type, e.type) << i;
    EXPECT_EQ(o.size, e.size) << i;
    EXPECT_EQ(o.reg, e.reg) << i;
    EXPECT_EQ(o.value, e.value) << i;
    EXPECT_EQ(o.base, e.base) << i;
    EXPECT_EQ(o.index, e.index) << i;
    EXPECT_EQ(o.scale, e.scale) << i;
    EXPECT_EQ(o.segment, e.segment) << i;
  }
}

using T = OperandType;
// Shared facts for the 32-bit registers. In this table size 2 goes with 32-bit operands; the
// code16 case gives ax size 1.
const OperandFacts eax{T::Register, 2, kRegEax, 0};
const OperandFacts ecx{T::Register, 2, kRegEcx, 0};

// Worked values: 83 C4 F8 sign-extends F8 to 0xFFFFFFF8 with size 0. E8 FB FF FF FF ends at offset
// 5, and 5 + (-5) gives a target of 0. In 8B 45 F8, the displacement F8 is kept as 0xFFFFFFF8.
INSTANTIATE_TEST_SUITE_P(Table, InstructionRecordTest, ::testing::Values(
    RecordCase{"register pair", "01 C8", false, 2, "add", {eax, ecx}},
    RecordCase{"sign-extended byte immediate", "83 C4 F8", false, 3, "add",
               {{T::Register, 2, kRegEsp, 0}, {T::Immediate, 0, 0, 0xFFFFFFF8u}}},
    RecordCase{"dword immediate", "B8 00 10 40 00", false, 5, "mov", {eax, {T::Immediate, 2, 0, 0x401000}}},
    RecordCase{"base, scaled index and displacement", "8D 44 B0 10", false, 4, "lea",
               {eax, {T::Memory, 2, 0, 0x10, kRegEax + 1, kRegEsi + 1, 2}}},
    RecordCase{"absolute memory with an fs override", "64 A1 18 00 00 00", false, 6, "mov",
               {eax, {T::Memory, 2, 0, 0x18, 0, 0, 0, 4}}},
    RecordCase{"negative displacement", "8B 45 F8", false, 3, "mov",
               {eax, {T::Memory, 2, 0, 0xFFFFFFF8u, kRegEbp + 1}}},
    RecordCase{"16-bit addressing names bx+si", "8B 40 06", true, 3, "mov",
               {{T::Register, 1, kRegEax, 0}, {T::Memory, 1, 0, 6, 1}}},
    RecordCase{"relative call", "E8 FB FF FF FF", false, 5, "call", {{T::Relative, 2, 0, 0}}},
    RecordCase{"far call", "9A 78 56 34 12 00 10", false, 7, "call", {{T::FarPointer, 2, 0, 0x12345678}}},
    RecordCase{"x87 register pair", "DE C9", false, 2, "fmulp",
               {{T::X87Register, 0, 1, 0}, {T::X87Register, 0, 0, 0}}},
    RecordCase{"string instruction", "F3 AB", false, 2, "stos", {{T::Memory, 2, kRegEdi, 0, kRegEdi + 1, 0, 0, 0}}},
    RecordCase{"shift by one", "D1 E0", false, 2, "shl", {eax, {T::Constant, 0, 0, 1}}}));

TEST(InstructionRecordTest, PrefixesAndTargets) {
  // Five prefixes, three of them locks, with two locks before the F3. The 66 makes the size letter
  // 'w', and the leading word is the first lock.
  TInstruction insn = decoded("F0 F0 F3 F0 66 A5");
  EXPECT_TRUE(insn.valid);
  EXPECT_EQ(insn.prefixCount, 5u);
  EXPECT_EQ(insn.lockCount, 3u);
  EXPECT_EQ(insn.locksBeforeRepeat, 2u);
  EXPECT_EQ(insn.repeat, 0xF3);
  EXPECT_EQ(insn.opSize, 1u);
  EXPECT_EQ(insn.sizeLetter, 'w');
  EXPECT_STREQ(leadingWord(insn), "lock");

  // EB 00 at offset 0x400 ends at 0x402. Taking away delta (0x400 - 0x401000) gives 0x401002.
  insn = decoded("EB 00", false, 0x400, 0x400 - 0x401000);
  ASSERT_NE(insn.branch(), nullptr);
  EXPECT_EQ(insn.branch()->value, 0x401002u);

  // Two repeat prefixes give an invalid record one byte long, and its first byte F2 is written as
  // "db".
  insn = decoded("F2 F3 A4");
  EXPECT_FALSE(insn.valid);
  EXPECT_EQ(insn.length, 1u);
  EXPECT_EQ(insn.firstByte, 0xF2);
  EXPECT_STREQ(leadingWord(insn), "db");
}

// Every two-byte start with a varied tail: the text written from the record
// is the text the decoder prints.
TEST(InstructionRecordTest, TextFromTheRecordIsTheDecodersText) {
  // The tail bytes after the first two supply SIB, displacement and immediate material for the
  // ModRM forms.
  uint8_t bytes[32] = {0, 0, 0x05, 0x44, 0x8D, 0x80, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
  for (bool code16 : {false, true})
    for (uint32_t first = 0; first < 256; ++first)
      for (uint32_t second = 0; second < 256; ++second) {
        bytes[0] = uint8_t(first);
        bytes[1] = uint8_t(second);
        char printed[400] = "";
        const uint8_t* p = bytes;
        decodeInstruction(p, DISASM_PLAIN, bytes, 0, printed, sizeof printed, code16, TInstructionSet::Classic);
        TInstruction insn;
        // The record decoder's returned length must match how far the text decoder moved the
        // pointer.
        ASSERT_EQ(decodeInstruction(bytes, bytes, 0, code16, TInstructionSet::Classic, insn), uint32_t(p - bytes));
        char written[400] = "";
        disasm::TextOut out(written, sizeof written);
        writeInstruction(insn, out, TTextInputs());
        // The written buffer is terminated before it is compared as a C string.
        out.terminate();
        ASSERT_STREQ(written, printed) << std::hex << first << ' ' << second;
      }
}

// Decoding at every byte of a long run of mixed prefixes with one remembered
// run gives the records that decoding each position afresh gives.
TEST(InstructionRecordTest, RememberedPrefixRunsDecodeAlike) {
  // Segment overrides come first and the lock and repeat prefixes last, so offsets into this array
  // pick a mix.
  const uint8_t kPrefixes[] = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3};
  const char* kTails[] = {"90", "A5", "8B 00", "C7 00 01 00 00 00", "E8 00 00 00 00", "D9 E8", "F3 A4"};
  std::mt19937 random(7);
  for (const char* tail : kTails)
    for (uint32_t mix : {1u, 3u, 11u}) {
      std::vector<uint8_t> image(300, 0);
      // When mix is 1, index 8 gives only F0 locks. When mix is 3, the pick is among the first
      // three segment overrides. When mix is 11, any prefix can appear.
      for (uint32_t i = 0; i < 200; ++i) image[i] = kPrefixes[random() % mix + (mix == 1 ? 8 : 0)];
      // Positions 150 to 199 become locks, so the run changes prefix kind before the tail at 200.
      if (mix == 3) std::fill(image.begin() + 150, image.begin() + 200, 0xF0);  // no repeat near the end
      std::vector<uint8_t> t = parseHex(tail);
      std::copy(t.begin(), t.end(), image.begin() + 200);
      // One run is shared by every position in ascending order. Each call starts one byte further
      // into the same prefixes, and the decode made without the run is the reference.
      TPrefixRun run;
      for (uint32_t at = 0; at < 200; ++at) {
        TInstruction remembered, fresh;
        decodeInstruction(image.data() + at, image.data(), 0, false, TInstructionSet::Classic, remembered, &run);
        decodeInstruction(image.data() + at, image.data(), 0, false, TInstructionSet::Classic, fresh);
        ASSERT_EQ(remembered.valid, fresh.valid) << tail << ' ' << mix << ' ' << at;
        ASSERT_EQ(remembered.length, fresh.length) << tail << ' ' << mix << ' ' << at;
        char a[400] = "", b[400] = "";
        disasm::TextOut ta(a, sizeof a), tb(b, sizeof b);
        writeInstruction(remembered, ta, TTextInputs());
        writeInstruction(fresh, tb, TTextInputs());
        ta.terminate();
        tb.terminate();
        ASSERT_STREQ(a, b) << tail << ' ' << mix << ' ' << at;
        // These field checks do not stop the loop, so one position can report several differing
        // fields.
        EXPECT_EQ(remembered.prefixCount, fresh.prefixCount);
        EXPECT_EQ(remembered.segment, fresh.segment);
        EXPECT_EQ(remembered.addr16, fresh.addr16);
      }
    }
}

}  // namespace
}  // namespace ryx

// The scan's building blocks that must agree with slower, obvious forms:
// lengths and facts learnt per opcode form against the decoder, the rare-byte search
// against a byte-by-byte one, the jump/call table's sort against a compare sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "../disasm/decode_helpers.h"
#include "core/analysis/byte_search.h"
#include "core/analysis/code_phase.h"
#include "core/analysis/id_operands.h"
#include "core/analysis/opcode_forms.h"
#include "core/analysis/ref_tables.h"
#include "core/disasm/decoder.h"

namespace ryx {
namespace {

constexpr size_t kPadding = 16;

uint32_t decoderLength(const uint8_t* p) {
  const uint8_t* q = p;
  decodeInstruction(q, DISASM_LENGTH, p, 0, nullptr, 0, false, TInstructionSet::Classic);
  return uint32_t(q - p);
}

// Each case is one opcode form met twice: first learnt, then looked up, with
// different bytes after it where those must not matter, and a second
// instruction of the same opcode and ModRM but another SIB base.
TEST(OpcodeLengthsTest, FormsThatShareAKey) {
  const char* const kCases[] = {
      "8B 04 24 90 90 90 90 90",  // SIB, base esp
      "8B 04 25 78 56 34 12 90",  // SIB, base 5: a 32-bit displacement
      "8B 44 25 10 90 90 90 90",  // SIB base 5 with a displacement byte from ModRM
      "0F B6 04 85 00 10 00 00",  // two-byte opcode, SIB base 5
      "0F B6 04 24 90 90 90 90",
      "D4 0A 90 90 90 90 90 90",  // aam: only ModRM 0A decodes
      "D4 0B 90 90 90 90 90 90",
      "DD C0 90 90 90 90 90 90",  // x87 register forms
      "D9 D1 90 90 90 90 90 90",  // an undecodable x87 register form
      "8F C8 90 90 90 90 90 90",  // a group row without this reg field
      "FF D8 90 90 90 90 90 90",  // far call through a register: undecodable
      "9A 00 10 00 00 08 00 90",  // far pointer
      "90 04 05 90 90 90 90 90",  // no ModRM: the bytes after it only key
      "0F 0B 90 90 90 90 90 90",
      "F3 A5 90 90 90 90 90 90",  // prefixed: decoded each time
      "66 C7 00 34 12 90 90 90",
      "F2 F3 A5 90 90 90 90 90",
      "26 90 90 90 90 90 90 90",
  };
  TOpcodeForms lengths;
  for (int round = 0; round < 2; ++round)
    for (const char* hex : kCases) {
      std::vector<uint8_t> bytes = test::parseHex(hex);
      bytes.resize(bytes.size() + kPadding);
      EXPECT_EQ(lengths.lengthAt(bytes.data()), decoderLength(bytes.data())) << hex;
    }
}

// Every position of random bytes, so forms are met again behind other bytes.
TEST(OpcodeLengthsTest, AgreeWithTheDecoderOnRandomBytes) {
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(1 << 20);
  for (uint8_t& b : bytes) b = uint8_t(random());
  TOpcodeForms lengths;
  size_t disagreements = 0;
  for (size_t i = 0; i + kPadding < bytes.size(); ++i)
    disagreements += lengths.lengthAt(&bytes[i]) != decoderLength(&bytes[i]);
  EXPECT_EQ(disagreements, 0u);
}

// Every opcode with every byte after it, behind bytes that make ModRM forms
// take a SIB or displacement or not: a length learnt from one opcode byte
// alone must not change with what follows.
TEST(OpcodeLengthsTest, AgreeWithTheDecoderOnEveryOpcodeAndNextByte) {
  const uint8_t kTails[] = {0x00, 0x05, 0x25, 0xFF};
  TOpcodeForms lengths;
  size_t disagreements = 0;
  for (uint8_t tail : kTails)
    for (uint32_t first = 0; first < 256; ++first)
      for (uint32_t next = 0; next < 256; ++next) {
        std::vector<uint8_t> bytes(2 + kPadding, tail);
        bytes[0] = uint8_t(first);
        bytes[1] = uint8_t(next);
        disagreements += lengths.lengthAt(bytes.data()) != decoderLength(bytes.data());
      }
  EXPECT_EQ(disagreements, 0u);
}

// The facts the phases read of a form instead of decoding are learnt from
// its first instruction: every other instruction of the form, at every
// position of random bytes and after every opcode and next byte, must have
// them too. Instructions with prefixes are never taken for a known form.
TEST(OpcodeFormsTest, FactsHoldForEveryInstructionOfTheForm) {
  TOpcodeForms forms;
  size_t known = 0, disagreements = 0;
  auto check = [&](const uint8_t* p) {
    const TOpcodeForm form = forms.formAt(p);
    if (!form.known()) return;
    ++known;
    TInstruction insn;
    decodeInstruction(p, p, 0, false, TInstructionSet::Classic, insn);
    disagreements += insn.prefixCount != 0 || form.length() != insn.length ||
                     form.reference() != isCodeReference(insn) || form.mayHoldIds() != mayHoldIdOperands(insn);
  };
  std::mt19937 random(5);
  std::vector<uint8_t> bytes(1 << 20);
  for (uint8_t& b : bytes) b = uint8_t(random());
  for (size_t i = 0; i + kPadding < bytes.size(); ++i) check(&bytes[i]);
  for (uint8_t tail : {0x00, 0x05, 0x25, 0x7F, 0xFF})
    for (uint32_t first = 0; first < 256; ++first)
      for (uint32_t next = 0; next < 256; ++next) {
        std::vector<uint8_t> form(2 + kPadding, tail);
        form[0] = uint8_t(first);
        form[1] = uint8_t(next);
        check(form.data());
      }
  EXPECT_EQ(disagreements, 0u);
  EXPECT_GT(known, bytes.size() / 2);
}

struct ByteSearchCase {
  const char* name;
  std::vector<uint8_t> wanted;
};

// Few values are searched one by one, many in one pass; both find each
// position once, ascending per value.
TEST(ByteSetTest, FindsEveryPositionOfTheValues) {
  const ByteSearchCase kCases[] = {
      {"none", {}}, {"one", {0x65}}, {"four", {0x00, 0x65, 0xFF, 0x10}}, {"five", {0x00, 0x65, 0xFF, 0x10, 0x90}}};
  std::mt19937 random(3);
  const uint8_t kAlphabet[] = {0x00, 0x65, 0xFF, 0x10, 0x90, 0x8B, 0x33};
  std::vector<uint8_t> bytes(5000);
  for (uint8_t& b : bytes) b = kAlphabet[random() % sizeof kAlphabet];
  bytes[0] = 0x65;
  bytes.back() = 0x65;
  for (const ByteSearchCase& c : kCases) {
    TByteSet set;
    for (uint8_t b : c.wanted) set.insert(b);
    std::vector<std::vector<size_t>> found(256);
    set.forEachIn(bytes.data(), bytes.data() + bytes.size(), [&](const uint8_t* p) {
      found[*p].push_back(size_t(p - bytes.data()));
      return true;
    });
    for (int b = 0; b < 256; ++b) {
      std::vector<size_t> expected;
      if (set.has(uint8_t(b)))
        for (size_t i = 0; i < bytes.size(); ++i)
          if (bytes[i] == b) expected.push_back(i);
      EXPECT_EQ(found[b], expected) << c.name << " byte " << b;
    }
    size_t calls = 0;
    set.forEachIn(bytes.data(), bytes.data() + bytes.size(), [&](const uint8_t*) { return ++calls < 3; });
    EXPECT_EQ(calls, c.wanted.empty() ? 0u : 3u) << c.name << ": stops when asked";
  }
}

// Records appended in source order (as a scan appends them) and in any order.
TEST(JCRefSortTest, OrdersByTargetThenSource) {
  std::mt19937 random(11);
  for (bool sourceOrder : {true, false}) {
    std::vector<TJCRef> records;
    for (uint32_t i = 0; i < 20000; ++i) {
      uint32_t source = sourceOrder ? 0x400 + i * 3 : uint32_t(random());
      uint32_t target = random() % 4 ? 0x1000 + random() % 0x40000 : uint32_t(random());
      records.push_back({target, source, 1});
    }
    TJCRefContainer table;
    for (const TJCRef& r : records) table.add(r);
    table.sort();
    std::sort(records.begin(), records.end(), [](const TJCRef& a, const TJCRef& b) {
      return a.target != b.target ? a.target < b.target : a.source < b.source;
    });
    EXPECT_EQ(table.records(), records) << (sourceOrder ? "source order" : "any order");
  }
}

}  // namespace
}  // namespace ryx

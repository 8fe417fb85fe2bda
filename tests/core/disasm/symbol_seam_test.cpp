// Which operand numbers the decoder hands to the symbol source in symbol
// mode, with which flags, and where the annotation lands.
#include <gtest/gtest.h>

#include <cstdio>

#include "decode_helpers.h"

namespace ryx {
namespace {

using test::decodeBytes;
using test::marked;
using test::parseHex;

// Answers every question with a note that repeats it.
class EchoSymbols : public TSymbolSource {
 public:
  // Records what the decoder asked: the value, whether it came from a memory operand, the hint
  // number and the delta. In the rows, a call through [eax+10] carries hint 2; every other shown
  // case carries 0.
  void symbolise(uint32_t value, IAnnotationSink& out, uint32_t size, bool memory, SymbolHint hint,
                 int32_t delta) const override {
    // Room for the longest note, an eight-digit value plus three small numbers.
    char note[64];
    std::snprintf(note, sizeof note, " <s %08X m%d h%d d%d>", value, memory, int(hint), delta);
    test::say(out, size, note);
  }
  // Called for branch targets (m0 b1) and, in the rows, for the A1 direct-address load (m1 b0).
  // Both are distinguished from ordinary operands by the "t" tag.
  void symboliseTarget(uint32_t value, IAnnotationSink& out, uint32_t size, bool memory, bool branch,
                       int32_t delta) const override {
    char note[64];
    std::snprintf(note, sizeof note, " <t %08X m%d b%d d%d>", value, memory, branch, delta);
    test::say(out, size, note);
  }
};

// A byte string and the full expected text, annotation included.
struct SymbolCase {
  const char* bytes;
  const char* text;
};

void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.bytes; }

class SymbolSeamTest : public ::testing::TestWithParam<SymbolCase> {};

// Each row is decoded in symbol mode and then in plain mode with the same inputs, so any
// annotation is shown to come from the mode alone.
TEST_P(SymbolSeamTest, Annotates) {
  const SymbolCase& c = GetParam();
  EchoSymbols echo;
  TKnownRegs regs;
  // fixed32 bit 7 marks edi as a known dword. Its value bytes live at values[4*7] onward, least
  // significant first, so bytes 29 and 30 give 00403000.
  regs.fixed32 = 1u << 7;  // edi = 00403000
  regs.values[28 + 1] = 0x30;
  regs.values[28 + 2] = 0x40;
  std::vector<uint8_t> bytes = parseHex(c.bytes);
  // The 5 is passed to the source as delta and also shifts branch targets. "74 00" at 0 ends at 2,
  // and 2-5 gives FFFFFFFD; a 5-byte call gives 5-5 = 0.
  EXPECT_EQ(decodeBytes(bytes, false, DISASM_SYMBOLS, 0, 5, &regs, &echo).text, marked(c.text)) << c.bytes;
  // Plain mode asks nothing.
  std::string plain = decodeBytes(bytes, false, DISASM_PLAIN, 0, 5, &regs, &echo).text;
  // A '<' would mean the echo source was consulted, since every note it writes starts with one.
  EXPECT_EQ(plain.find('<'), std::string::npos) << plain;
}

INSTANTIATE_TEST_SUITE_P(Operands, SymbolSeamTest, ::testing::Values(
    SymbolCase{"FF 15 10 20 40 00", "call  dword ptr [{M1}00402010] <s 00402010 m1 h0 d5>"},
    SymbolCase{"FF 50 10", "call  dword ptr [eax+{M1}00000010] <s 00000010 m1 h2 d5>"},
    SymbolCase{"8B 40 10", "mov   eax,dword ptr [eax+{M1}00000010] <s 00000010 m1 h0 d5>"},
    SymbolCase{"8B 00", "mov   eax,dword ptr [eax]"},
    SymbolCase{"E8 00 00 00 00", "call  {M2}00000000 <t 00000000 m0 b1 d5>"},
    SymbolCase{"74 00", "jz    {M3}FFFFFFFD <t FFFFFFFD m0 b1 d5>"},
    SymbolCase{"A1 00 30 40 00", "mov   eax,dword ptr [{M1}00403000] <t 00403000 m1 b0 d5>"},
    SymbolCase{"64 A1 18 00 00 00", "mov   eax,dword ptr fs:[{M1}00000018]"},
    SymbolCase{"68 00 10 40 00", "push  {M1}00401000 <s 00401000 m0 h0 d5>"},
    SymbolCase{"B0 05", "mov   al,05 <s 00000005 m0 h0 d5>"},
    SymbolCase{"A9 00 10 40 00", "test  eax,{M1}00401000"},
    SymbolCase{"05 00 10 40 00", "add   eax,00401000 <s 00401000 m0 h0 d5>"},
    SymbolCase{"3D 00 10 40 00", "cmp   eax,00401000"},
    SymbolCase{"6A 05", "push  05 <s 00000005 m0 h0 d5>"},
    SymbolCase{"CD 21", "int   21"},
    SymbolCase{"83 C0 05", "add   eax,05"},
    SymbolCase{"8B C7", "mov   eax,{M1}00403000 <s 00403000 m0 h0 d5>"},
    SymbolCase{"AB", "stosd es:[{M1}00403000] <s 00403000 m1 h0 d5>"}));

// TNoSymbols adds nothing, and omitting the source leaves the text unannotated. With a delta of 0,
// the call's target is its own end, 0+5.
TEST(SymbolSeamTest, NullSourceAnnotatesNothing) {
  TNoSymbols none;
  EXPECT_EQ(decodeBytes(parseHex("FF 15 10 20 40 00"), false, DISASM_SYMBOLS, 0, 0, nullptr, &none).text,
            marked("call  dword ptr [{M1}00402010]"));
  EXPECT_EQ(decodeBytes(parseHex("E8 00 00 00 00"), false, DISASM_SYMBOLS).text, marked("call  {M2}00000005"));
}

}  // namespace
}  // namespace ryx
